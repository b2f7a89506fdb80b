// What a person writing a description by hand is told: forms and coded
// values by name or code, and for every mistake a message that says what
// to type instead.

#include <gtest/gtest.h>

#include <string>

#include "qzmain/client_description.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using testing::ScratchClient;

// The files a description text gives, read as QZMAIN reads a description
// file.
ClientFiles filesOf(const ScratchClient& client, const std::string& text) {
  client.writeFile("given.json", text);
  return prepareClientFiles(readDescriptionFile(client.path("given.json")));
}

// The message a description text is refused with; "" when it is taken.
std::string refusalOf(const std::string& text) {
  ScratchClient client;
  try {
    filesOf(client, text);
  } catch (const DescriptionError& problem) {
    return problem.what();
  }
  return "";
}

TEST(DescriptionMessagesTest, FormsAndCodedValuesAreTakenByNameOrCode) {
  struct Case {
    const char* name;
    const char* byCode;
    const char* byName;
  };
  const Case cases[] = {
      {"a form by its number", R"({"forms": [{"form": "ME "}]})", R"({"forms": [{"form": "3903"}]})"},
      {"a form as printed", R"({"forms": [{"form": "ME "}]})", R"({"forms": [{"form": "Form 3903"}]})"},
      {"a code without its blank", R"({"forms": [{"form": "ME "}]})", R"({"forms": [{"form": "ME"}]})"},
      {"a code in small letters", R"({"forms": [{"form": "RIC"}]})", R"({"forms": [{"form": "ric"}]})"},
      {"the wage statement", R"({"forms": [{"form": "W2 "}]})", R"({"forms": [{"form": "W-2"}]})"},
      {"a lettered form", R"({"forms": [{"form": "EST"}]})", R"({"forms": [{"form": "1040-ES"}]})"},
      {"a dump's record layout", R"({"records": [{"record": 3, "layout": "ME "}]})",
       R"({"records": [{"record": 3, "layout": "3903"}]})"},
      {"an owner", R"({"forms": [{"form": "W2 ", "fields": {"ownerCode": "S"}}]})",
       R"({"forms": [{"form": "W2 ", "fields": {"ownerCode": "spouse"}}]})"},
      {"a statement type", R"({"forms": [{"form": "W2 ", "fields": {"statementType": "7"}}]})",
       R"({"forms": [{"form": "W2 ", "fields": {"statementType": "IRA distributions"}}]})"},
      {"a check box", R"({"forms": [{"form": "ME ", "fields": {"line18CheckBox": "2"}}]})",
       R"({"forms": [{"form": "ME ", "fields": {"line18CheckBox": "box b"}}]})"},
      {"a tip copy's owner", R"({"forms": [{"form": "TIP", "fields": {"copy2OwnerFlag": "S"}}]})",
       R"({"forms": [{"form": "TIP", "fields": {"copy2OwnerFlag": "spouse"}}]})"},
      {"a parent's filing status", R"({"forms": [{"form": "C14", "fields": {"parentFilingStatus": 4}}]})",
       R"({"forms": [{"form": "C14", "fields": {"parentFilingStatus": "head of household"}}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchClient client;
    const ClientFiles byCode = filesOf(client, c.byCode);
    const ClientFiles byName = filesOf(client, c.byName);
    EXPECT_EQ(byName.directory, byCode.directory);
    EXPECT_EQ(byName.returnData, byCode.returnData);
  }
}

TEST(DescriptionMessagesTest, MistakesSayWhatToType) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"an unknown form", R"({"forms": [{"form": "1044"}]})",
       "forms[0].form: no form \"1044\"; the forms are W-2 (code W2), 2210 (code ET),"},
      {"the forms listed in full", R"({"forms": [{"form": "1044"}]})", "3903 (code ME),"},
      {"a form not named", R"({"forms": [{"fields": {}}]})", "forms[0] needs a \"form\": one of W-2 (code W2)"},
      {"an unknown layout", R"({"records": [{"record": 3, "layout": "ZZZ"}]})",
       "records[0].layout: no layout \"ZZZ\"; the layouts are ClientRecord and the forms W-2"},
      {"an owner by another word", R"({"forms": [{"form": "W-2", "fields": {"ownerCode": "wife"}}]})",
       "forms[0].ownerCode: \"wife\" is none of its values; it takes \"taxpayer\" or \"T\", "
       "\"spouse\" or \"S\""},
      {"a statement type by another word",
       R"({"forms": [{"form": "W-2", "fields": {"statementType": "wages"}}]})",
       "it takes \"ordinary wages\" or \"1\", \"civil service pension\" or \"2\","},
      {"a filing status out of range",
       R"({"forms": [{"form": "8615", "fields": {"parentFilingStatus": 12}}]})",
       "it takes \"single\" or \"1\", \"married filing jointly\" or \"2\","},
      {"a filing status by another word",
       R"({"forms": [{"form": "8615", "fields": {"parentFilingStatus": "married"}}]})",
       "\"married\" is none of its values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = refusalOf(c.text);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace qz
