// SPDX-License-Identifier: MIT
// Where the dialogs' sub-type names come from: the host when it is asked, the
// host database otherwise, and what each dialog's policy does with a host
// that has no names. The database here is a file that does not exist, so an
// answer that reaches it raises naming the alias; the database's own names
// are the dialog tests' concern.
#include "engine/sub_payment_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_host.h"
#include "support/host_context.h"
#include "support/payment_catalogue.h"
#include "temp_dir.h"
#include "velnor7/exception.h"

namespace velnor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::FakeHost;
using testing::HostCall;
using testing::TempDir;

using Names = std::optional<std::vector<std::string>>;
const Names kNone = std::vector<std::string>{};

TEST(HasSubPaymentsTest, TheReportedKindOrTheBaseCodesKindDecides) {
  const struct {
    const char* name;
    int32_t code;
    uint8_t reportedKind;
    bool byReported;
    bool byBaseCode;
  } cases[] = {
      {"statement, reported as the table has it", 4, pkRulesWithSubtypes, true, true},
      {"contract of a code above 100", 108, pkRulesWithSubtypes, true, true},
      {"statement reported as plain rules", 4, pkRules, false, true},
      {"cashless transfer reported with sub-types", 3, pkRulesWithSubtypes, true, false},
      {"cash", 0, pkRules, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CPaymentItem item{c.code, c.reportedKind, "item"};
    EXPECT_EQ(HasSubPayments(item, SubPaymentKind::kReported), c.byReported);
    EXPECT_EQ(HasSubPayments(item, SubPaymentKind::kBaseCode), c.byBaseCode);
  }
}

class SubPaymentNamesTest : public ::testing::Test {
protected:
  SubPaymentNamesTest() {
    if (const char* previous = getenv("VELNOR_DB_AZS")) previous_ = previous;
    setenv("VELNOR_DB_AZS", (dir_ / "missing.db").c_str(), 1);
    context.hostRequest = FakeHost::RequestProc;
  }
  ~SubPaymentNamesTest() override {
    if (previous_)
      setenv("VELNOR_DB_AZS", previous_->c_str(), 1);
    else
      unsetenv("VELNOR_DB_AZS");
  }

  // Raises when the database is asked, as the database cannot be opened.
  static void ExpectTheDatabaseAsked(const HostContext& context, int32_t code,
                                     const SubPaymentPolicy& policy) {
    try {
      SubPaymentNames(context, code, policy);
      ADD_FAILURE() << "the database was not asked";
    } catch (const Exception& e) {
      EXPECT_THAT(e.what(), HasSubstr("Database alias \"azs\""));
    }
  }

  TempDir dir_;
  std::optional<std::string> previous_;
  FakeHost host;
  HostContext context;
};

const SubPaymentPolicy kPolicies[] = {kRuleEditorSubPayments, kDiscountTestSubPayments};

TEST_F(SubPaymentNamesTest, AnAskedHostAnswersForEveryPolicy) {
  host.Answer(kRequestSubTypes, 104, FakeHost::Strings({"Alfa", "Beta"}));
  for (const SubPaymentPolicy& policy : kPolicies) {
    host.ClearCalls();
    EXPECT_EQ(SubPaymentNames(context, 104, policy), Names({"Alfa", "Beta"}));
    EXPECT_THAT(host.Calls(), ElementsAre(HostCall{kRequestSubTypes, 104}));
  }
}

TEST_F(SubPaymentNamesTest, InOfficeModeOrWithoutACallbackTheDatabaseAnswers) {
  host.Answer(kRequestSubTypes, 4, FakeHost::Strings({"Alfa"}));
  for (const SubPaymentPolicy& policy : kPolicies) {
    context.officeMode = true;
    ExpectTheDatabaseAsked(context, 4, policy);
    context.officeMode = false;
    context.hostRequest = nullptr;
    ExpectTheDatabaseAsked(context, 4, policy);
    context.hostRequest = FakeHost::RequestProc;
  }
  EXPECT_THAT(host.Calls(), IsEmpty());
  // Base codes other than 4 and 8 have no names in the database.
  context.officeMode = true;
  EXPECT_EQ(SubPaymentNames(context, 3, kRuleEditorSubPayments), kNone);
}

TEST_F(SubPaymentNamesTest, AHostWithoutNamesIsFinalForTheTestAndNotForTheEditor) {
  host.Answer(kRequestSubTypes, 4, Variant::Null());
  EXPECT_EQ(SubPaymentNames(context, 4, kDiscountTestSubPayments), kNone);
  ExpectTheDatabaseAsked(context, 4, kRuleEditorSubPayments);

  // The database stands in and has no names either: they are missing.
  host.Answer(kRequestSubTypes, 3, Variant::Null());
  EXPECT_EQ(SubPaymentNames(context, 3, kRuleEditorSubPayments), std::nullopt);
  EXPECT_EQ(SubPaymentNames(context, 3, kDiscountTestSubPayments), kNone);
}

TEST_F(SubPaymentNamesTest, AnyOtherAnswerThanAnArrayGivesNoNamesAndAsksNoDatabase) {
  const struct {
    const char* name;
    Variant answer;
  } cases[] = {
      {"empty array", Variant::Array(0, -1)},
      {"a number", Variant(int32_t{5})},
      {"a text", Variant("Alfa")},
      {"no answer at all", Variant()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.Answer(kRequestSubTypes, 4, c.answer);
    for (const SubPaymentPolicy& policy : kPolicies) {
      EXPECT_EQ(SubPaymentNames(context, 4, policy), kNone);
    }
  }
}

TEST_F(SubPaymentNamesTest, AFailingHostRaisesWithItsMessage) {
  host.Fail(kRequestSubTypes, "no connection");
  for (const SubPaymentPolicy& policy : kPolicies) {
    try {
      SubPaymentNames(context, 4, policy);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_THAT(e.what(), HasSubstr("no connection"));
    }
  }
}

}  // namespace
}  // namespace velnor
