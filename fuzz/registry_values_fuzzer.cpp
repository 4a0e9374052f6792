// SPDX-License-Identifier: MIT
// The module registry key as a store written by an older module or damaged
// on disk may hold it: arbitrary value names, types and bytes, among them
// sale total records ("BS_...") and transfer-pending entries ("BT_..."),
// read by the end-of-shift transfer (TransferBonusTable) into a bonus table.
//
// The input is a list of values, each a name length byte, the name, a type
// byte, a data length byte and the data (registry_values_seeds writes the
// seeds). Its first byte chooses a final or an intermediate transfer.
// Whatever the key holds, the transfer may only raise velnor::Exception for
// what it could not transfer; and a final transfer books what it books once:
// a second final transfer right after it posts no row. A crash, a sanitizer
// report or a row posted twice is a finding.

#include <stdlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/record_name.h"
#include "fuzz_station.h"
#include "host/memory_dataset.h"
#include "host/module_api.h"
#include "host/module_state.h"
#include "platform/registry.h"
#include "velnor7/exception.h"

namespace {

using velnor::fuzzing::Fail;

class Input {
public:
  explicit Input(std::string_view bytes) : bytes_(bytes) {}
  bool Empty() const { return bytes_.empty(); }
  uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const auto byte = static_cast<uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return byte;
  }
  std::string Text() {
    const std::string_view text = bytes_.substr(0, Byte());
    bytes_.remove_prefix(text.size());
    return std::string(text);
  }

private:
  std::string_view bytes_;
};

struct Module {
  Module() {
    setenv("VELNOR_WINDIR", station.dir.Path().c_str(), 1);
    state.context = station.host;
  }
  velnor::fuzzing::Station station;
  velnor::ModuleState state;
};

void Transfer(velnor::ModuleState& state, velnor::HostDataSet& table, bool final) {
  try {
    velnor::TransferBonusTable(state, &table, 7, final);
  } catch (const velnor::Exception&) {
    // what could not be transferred stays in the registry, reported
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Module module;
  velnor::ModuleState& state = module.state;
  state.registryStore = velnor::platform::NewMemoryRegistry();
  state.registryKey = state.registryStore->OpenKey(velnor::kModuleRegistryKey);

  Input input(velnor::fuzzing::Text(data, size));
  const bool final = (input.Byte() & 1) != 0;
  state.registryKey->Update([&input](velnor::platform::RegistryValues& values) {
    while (!input.Empty()) {
      const std::string name = input.Text();
      velnor::platform::RegistryValue value;
      value.type = input.Byte();
      value.data = input.Text();
      values.Write(name, value);
    }
  });

  velnor::hosttest::MemoryDataSet table(velnor::hosttest::MemoryDataSet::BonusColumns());
  Transfer(state, table, final);
  if (final) {
    const size_t booked = table.Rows().size();
    Transfer(state, table, true);
    if (table.Rows().size() != booked) Fail("registry_values", "a second final transfer posted a row again");
  }
  module.station.boxes.ClearBoxes();
  return 0;
}
