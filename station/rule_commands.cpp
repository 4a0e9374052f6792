// SPDX-License-Identifier: MIT
#include "station/rule_commands.h"

#include "station/errors.h"

namespace velnor::station {

int ReloadRules(const NoArgs&, CommandScope& scope) {
  Session& session = *scope.session;
  // An unused session already ran Init in its constructor, so the first command reports that count
  // instead of loading the rules a second time.
  if (session.Used()) session.Init();
  scope.out << session.RulesLoaded() << '\n';
  return 0;
}

CopyCnfArgs CopyCnfArgs::From(const CommandArguments& given) {
  return {given.Text(0), given.Text(1), given.Flag("--erase")};
}

int CopyRuleFile(const CopyCnfArgs& args, CommandScope& scope) {
  scope.session->Api().CopyCnfFile(ExportText(args.source), ExportText(args.dest),
                                   args.erase ? 1 : 0);
  return 0;
}

ConfigArgs ConfigArgs::From(const CommandArguments& given) {
  // Only exactly one file is refused; with none the plain dialog runs, and with two or more
  // Configure reads the first two.
  if (given.Count() == 1) throw UsageError("config: give both CURRENT and NEW, or neither");
  ConfigArgs args;
  for (size_t i = 0; i < given.Count(); ++i) args.files.push_back(given.Text(i));
  return args;
}

int Configure(const ConfigArgs& args, CommandScope& scope) {
  const Velnor7Api& api = scope.session->Api();
  // Both forms answer zero when no dialog was shown, and that answer is turned into HostError
  // below.
  const bool shown =
      args.files.empty()
          ? api.ConfigDiscount(0) != 0
          : api.ConfigDiscountEx(0, ExportText(args.files[0]), ExportText(args.files[1])) != 0;
  if (!shown)
    throw HostError("no configuration dialog is available: the module answered false");
  return 0;
}

}  // namespace velnor::station
