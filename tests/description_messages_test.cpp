// What a person writing a description by hand is told: forms and coded
// values by name or code, and for every mistake a message that says what
// to type instead.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "modules/registry.h"
#include "description/client_description.h"
#include "description/description_warnings.h"
#include "description/record_description.h"
#include "description/return_line_names.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using testing::ScratchClient;

// The files a description text gives, read as QZMAIN reads a description
// file.
ClientFiles filesOf(const ScratchClient& client, const std::string& text) {
  // The fixed name given.json is part of what is tested: the expected syntax messages begin with
  // it. A caller that uses one client for two texts gives both the same file name, so the second
  // takes the place of the first.
  client.writeFile("given.json", text);
  // A Refusal thrown by either call passes straight through, so mistakes in the JSON and mistakes
  // in the values reach the caller in the same way.
  return prepareClientFiles(readDescriptionFile(client.path("given.json")));
}

// The message a description text is refused with; "" when it is taken.
std::string refusalOf(const std::string& text) {
  // A new scratch client for each text, so no files of an earlier case can influence whether this
  // one is refused.
  ScratchClient client;
  try {
    // The files are thrown away here: what matters is only whether preparing them throws.
    filesOf(client, text);
  } catch (const Refusal& problem) {
    // Only a Refusal counts as an answer to the person. Any other exception leaves this function
    // and fails the test, instead of passing as a message.
    return problem.what();
  }
  // Reached only when nothing was thrown. A case that expects a message then fails at its search,
  // so a mistake that is wrongly taken does not go unnoticed.
  return "";
}

// Each case writes one description in two ways, and the two must come to the same bytes and the
// same state. No expected bytes are listed: the spelling by code is the reference for the spelling
// by name.
TEST(DescriptionMessagesTest, FormsAndCodedValuesAreTakenByNameOrCode) {
  struct Case {
    const char* name;
    const char* byCode;
    const char* byName;
  };
  // Some forms are padded to three characters, so "ME " and "ME" must both find Form 3903. In the
  // last case 700 pairs with form6251.line1 and 55 with form1040ez.line7, while "9" is a number on
  // both sides: names and numbers may stand together in one object.
  const Case cases[] = {
      {"a form by its number", R"({"forms": [{"form": "ME "}]})",
       R"({"forms": [{"form": "3903"}]})"},
      {"a form as printed", R"({"forms": [{"form": "ME "}]})",
       R"({"forms": [{"form": "Form 3903"}]})"},
      {"a code without its blank", R"({"forms": [{"form": "ME "}]})",
       R"({"forms": [{"form": "ME"}]})"},
      {"a code in small letters", R"({"forms": [{"form": "RIC"}]})",
       R"({"forms": [{"form": "ric"}]})"},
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
      {"a parent's filing status",
       R"({"forms": [{"form": "C14", "fields": {"parentFilingStatus": 4}}]})",
       R"({"forms": [{"form": "C14", "fields": {"parentFilingStatus": "head of household"}}]})"},
      {"a count written as a real", R"({"forms": [{"form": "8615", "fields": {"parentExemptions": 4}}]})",
       R"({"forms": [{"form": "8615", "fields": {"parentExemptions": 4.0}}]})"},
      {"the return's filing status", R"({"state": {"filingStatus": "2"}})",
       R"({"state": {"filingStatus": "married filing jointly"}})"},
      {"a field by its form line", R"({"forms": [{"form": "ME ", "fields": {"amount11": 5}}]})",
       R"({"forms": [{"form": "ME ", "fields": {"line11": 5}}]})"},
      {"line values by their form lines",
       R"({"state": {"returnLineValues": {"700": 5, "55": 6, "9": 7}}})",
       R"({"state": {"returnLineValues": {"form6251.line1": 5, "form1040ez.line7": 6, "9": 7}}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchClient client;
    // Both spellings go through the whole path from text to prepared files, so the comparisons
    // below cover the reading as well as the encoding.
    const ClientFiles byCode = filesOf(client, c.byCode);
    const ClientFiles byName = filesOf(client, c.byName);
    EXPECT_EQ(byName.directory, byCode.directory);
    EXPECT_EQ(byName.returnData, byCode.returnData);
    EXPECT_EQ(byName.state, byCode.state);
    // The state is also taken by a second path, applied straight from the parsed JSON without
    // going through the client files. Both objects start out alike, so a difference afterwards can
    // come only from the spelling.
    SharedState appliedByCode;
    SharedState appliedByName;
    applyDescriptionState(json::parse(c.byCode), appliedByCode);
    applyDescriptionState(json::parse(c.byName), appliedByName);
    // Comparing the serialized forms covers whatever the serialization holds in one check, with no
    // list of members to keep up here.
    EXPECT_EQ(serializeSharedState(appliedByName), serializeSharedState(appliedByCode));
  }
}

TEST(DescriptionMessagesTest, MistakesSayWhatToType) {
  struct Case {
    const char* name;
    // Some texts hold real line breaks because their messages count lines and columns from 1. In
    // {"client": "ÄÖ" x} the x is the 17th character; counted in UTF-8 bytes it would be the 19th,
    // as Ä and Ö take two bytes each. For a key given twice, the column is that of its opening
    // quote.
    const char* text;
    // A fragment, not the whole message. This lets two cases with the same text check different
    // parts of a long one, as the two for form 1044 do with the start of the list of forms and a
    // later entry in it.
    const char* message;
  };
  // The groups follow the kinds of mistake: unknown values, syntax, mistyped names, wrong types,
  // filing statuses and characters. Entry numbers are compared as numbers, so "012" and "12" clash
  // as entry 12. Characters are counted, not bytes: in "Köln €" the euro sign is character 6, and
  // ö passes because code page 437 has it.
  const Case cases[] = {
      {"an unknown form", R"({"forms": [{"form": "1044"}]})",
       "forms[0].form: no form \"1044\"; the forms are W-2 (code W2), 2210 (code ET),"},
      {"the forms listed in full", R"({"forms": [{"form": "1044"}]})", "3903 (code ME),"},
      {"a form not named", R"({"forms": [{"fields": {}}]})",
       "forms[0] needs a \"form\": one of W-2 (code W2)"},
      {"an unknown layout", R"({"records": [{"record": 3, "layout": "ZZZ"}]})",
       "records[0].layout: no layout \"ZZZ\"; the layouts are ClientRecord and the forms W-2"},
      {"an owner by another word",
       R"({"forms": [{"form": "W-2", "fields": {"ownerCode": "wife"}}]})",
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
      // Syntax, said by line and column.
      {"a missing comma", "{\"client\": \"A\"\n  \"forms\": []}",
       "given.json is not valid JSON: at line 2, column 9: syntax error while parsing object"},
      {"a text not closed", "{\n\n  \"client\": \"A}",
       "at line 3, column 16: syntax error while parsing value - invalid string: missing closing "
       "quote"},
      {"the column counts characters", "{\"client\": \"ÄÖ\" x}", "at line 1, column 17"},
      {"a number beyond any amount", R"({"forms": [{"form": "ME", "fields": {"amount1": 1e999}}]})",
       "given.json is not valid JSON: number overflow parsing '1e999'"},
      {"a key given twice", "{\"clientRecord\": {\"city\": \"A\",\n  \"city\": \"B\"}}",
       "given.json gives the key \"city\" twice in one object, at line 1, column 19 and at line 2, "
       "column 3"},
      {"a key twice among others", R"({"forms": [{"form": "ME", "fields": {}, "form": "ET"}]})",
       "the key \"form\" twice in one object, at line 1, column 13 and at line 1, column 41"},
      // Names that are slips of the keys.
      {"a part", R"({"froms": []})",
       "a client description has no part \"froms\"; did you mean forms?"},
      {"a field", R"({"clientRecord": {"zipcode": "12345"}})",
       "ClientRecord has no field \"zipcode\"; did you mean zipCode?"},
      {"a field of a form", R"({"forms": [{"form": "3903", "fields": {"amout5": 1}}]})",
       "Form 3903 has no field \"amout5\"; did you mean amount5?"},
      {"a line of a form", R"({"forms": [{"form": "3903", "fields": {"lines5": 1}}]})",
       "Form 3903 has no field \"lines5\"; did you mean line5?"},
      {"a line past the form's", R"({"forms": [{"form": "3903", "fields": {"line24": 1}}]})",
       "Form 3903 has no field \"line24\"; its lines of that kind are line1 to line23"},
      {"a field by both its names",
       R"({"forms": [{"form": "3903", "fields": {"amount11": 1, "line11": 1}}]})",
       "forms[0]: \"amount11\" and \"line11\" name the same field of Form 3903; give it once"},
      {"a run member past the run", R"({"forms": [{"form": "ET", "fields": {"amount64": 1}}]})",
       "Form 2210 has no field \"amount64\"; its amount fields run from amount1 to amount63"},
      {"a key of a form", R"({"forms": [{"form": "ET", "feilds": {}}]})",
       "forms[0] has no key \"feilds\"; did you mean fields?"},
      {"a key of a record", R"({"records": [{"record": 3, "layuot": "ET"}]})",
       "records[0] has no key \"layuot\"; did you mean layout?"},
      {"a state value", R"({"state": {"filingStatuss": "2"}})",
       "\"state\" has no value \"filingStatuss\" that the main module fills; did you mean "
       "filingStatus?"},
      {"nothing near", R"({"clientRecord": {"postcode": "1"}})", "has no field \"postcode\""},
      {"a line value by no key", R"({"state": {"returnLineValues": {"x12": 1}}})",
       "\"state.returnLineValues\" has no key \"x12\": its keys are entry numbers (\"12\") or "
       "the form lines the modules print them on"},
      {"a line value twice", R"({"state": {"returnLineValues": {"12": 1, "012": 2}}})",
       "\"state.returnLineValues\" gives entry 12 twice, as \"012\" and \"12\"; give it once"},
      {"a line value by number and line",
       R"({"state": {"returnLineValues": {"700": 1, "form6251.line1": 2}}})",
       "\"state.returnLineValues\" gives entry 700 twice, as \"700\" and \"form6251.line1\""},
      {"a form line mistyped", R"({"state": {"returnLineValues": {"form6251.lin1": 1}}})",
       "has no key \"form6251.lin1\": its keys are entry numbers (\"12\") or the form lines the "
       "modules print them on; did you mean form6251.line1?"},
      // Types in plain words.
      {"a number for a text", R"({"state": {"filingStatus": 2}})",
       "\"state.filingStatus\" must be a text such as \"2\", not a number"},
      {"a text for a number", R"({"state": {"messageBoxRow": "10"}})",
       "\"state.messageBoxRow\" must be a number, not a text"},
      {"printer codes", R"({"state": {"printerCodes": ["a"]}})",
       "\"state.printerCodes\" must be a list of 8 texts, not a list of 1"},
      {"line values", R"({"state": {"returnLineValues": [1]}})",
       "\"state.returnLineValues\" must be an object of entry numbers or form lines and amounts"},
      {"a text for an amount", R"({"forms": [{"form": "ET", "fields": {"amount1": "12"}}]})",
       "forms[0].amount1 must be a number or {\"mbf\": hex}, not a text"},
      {"true for a text", R"({"clientRecord": {"city": true}})",
       "clientRecord.city must be a text, not true or false"},
      {"the state not an object", R"({"state": []})", "\"state\" must be an object, not a list"},
      {"a whole number for a text", R"({"state": {"filingStatus": 2.0}})",
       "\"state.filingStatus\" must be a text such as \"2\", not a number"},
      {"a count in words", R"({"forms": [{"form": "8615", "fields": {"parentExemptions": "four"}}]})",
       "forms[0].parentExemptions: \"four\" is too long: it must be a whole number of up to 2 "
       "characters (a minus sign counts), such as 4, or a text of up to 2 characters"},
      {"a count with a fraction", R"({"forms": [{"form": "8615", "fields": {"parentExemptions": 4.5}}]})",
       "forms[0].parentExemptions must be a whole number of up to 2 characters"},
      // A filing status the modules do not know, refused as the schema refuses it.
      {"a filing status misspelt", R"({"state": {"filingStatus": "singel"}})",
       "\"state.filingStatus\": \"singel\" is not a filing status; did you mean single? (give "
       "\"single\" or \"1\", \"married filing jointly\" or \"2\","},
      {"a filing status in capitals", R"({"state": {"filingStatus": "Married filing jointly"}})",
       "is not a filing status; did you mean married filing jointly?"},
      {"a filing status by part of its name", R"({"state": {"filingStatus": "married"}})",
       "\"state.filingStatus\": \"married\" is not a filing status"},
      {"a filing status of no code", R"({"state": {"filingStatus": "7"}})", "is not a filing status"},
      // Characters the files cannot hold.
      {"a character outside the page", R"({"clientRecord": {"city": "Köln €"}})",
       "clientRecord.city holds the character \"€\" (U+20AC), character 6 of the text, which code "
       "page 437 does not have"},
      {"in the state", R"({"state": {"taxpayerName": "Zoë ✓"}})",
       "\"state.taxpayerName\" holds the character \"✓\" (U+2713), character 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = refusalOf(c.text);
    // The full message is printed on failure, because the fragment alone would not show what the
    // program said instead.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// A form whose line 1 is in two parts of it.
constexpr std::string_view kPartLines[] = {"partA.line1", "partB.line1", "line2", "line4",
                                           kNotOnForm};
// One run of five amounts of 8 bytes, which fills the 40 bytes of the record below. The line names
// go with the run in order: amount1 is partA.line1, amount2 is partB.line1, amount3 is line2 and
// amount4 is line4. The fifth has no line on the form, so it can be named only as amount5.
constexpr FieldSpec kPartFields[] = {{"amount", 0, 8, FieldKind::mbfDouble, 5, 0, kPartLines}};
// The title given here is what the messages use, hence "Form P" in the cases below. The layout
// belongs to no registered module, so changes to the real forms do not touch this test.
constexpr RecordLayout kPartLayout{"Form P", "", 40, kPartFields};

TEST(DescriptionMessagesTest, AnUnknownFieldIsAnsweredWithTheLinesNearIt) {
  // A name close to just one line gets a guess, as lien4 gets line4. Where a guess would mislead,
  // the lines are listed: line1 stands in two parts, and line3 lies between line2 and line4. A
  // name with a part in front is answered from that part alone, so partB.line2 is shown only
  // partB.line1.
  const std::pair<const char*, const char*> cases[] = {
      {"line1", "form: Form P has no field \"line1\"; it has partA.line1, partB.line1"},
      {"line3", "has no field \"line3\"; its lines of that kind are line2, line4"},
      {"partB.line2", "has no field \"partB.line2\"; its lines of that kind are partB.line1"},
      {"amount6", "has no field \"amount6\"; its amount fields run from amount1 to amount5"},
      {"lien4", "has no field \"lien4\"; did you mean line4?"},
      {"partA.lin1", "has no field \"partA.lin1\"; did you mean partA.line1?"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    try {
      // The value 1 plays no role, since the name is what gets refused. The last argument is the
      // place that the message starts with, as in "form: Form P has no field".
      encodeRecord(kPartLayout, json{{name, 1}}, nullptr, "form");
      // Without this line a name that was wrongly accepted would throw nothing, check nothing and
      // pass.
      ADD_FAILURE() << "taken";
    } catch (const Refusal& problem) {
      EXPECT_NE(std::string(problem.what()).find(message), std::string::npos) << problem.what();
    }
  }
}

// These descriptions are all taken, unlike those in the table of mistakes. The value is stored as
// given, and the person is told where the printed page or the stored amount will differ from it.
TEST(DescriptionMessagesTest, WhatThePaperWouldShowOtherwiseIsWarnedOfAndStoredAsGiven) {
  struct Case {
    const char* name;
    const char* text;
    // A fragment of the one warning expected. The loop also counts the warnings, so a second one
    // fails the case even when this fragment is found.
    const char* warning;  // "" for none
  };
  // The narrowed figures follow from the 24 significant bits of a single. Near 123,456,789 singles
  // lie 8 apart, so it becomes 123,456,792; near 33,554,435 they lie 4 apart, giving 33,554,436.
  // 16,777,216 is 2 to the 24th and is held exactly, while 16,777,217 is not. A double has 53
  // bits, so 9,007,199,254,740,993 loses its last unit even before printing.
  const Case cases[] = {
      {"an amount narrowed", R"({"forms": [{"form": "3903", "fields": {"amount5": 123456789}}]})",
       "forms[0].amount5: 123,456,789 has more digits than Form 3903 prints: it prints as "
       "123,456,792 (the file holds it as given)"},
      {"a negative one", R"({"forms": [{"form": "ET", "fields": {"amount2": -33554435}}]})",
       "forms[0].amount2: -33,554,435 has more digits than Form 2210 prints: it prints as "
       "-33,554,436"},
      {"cents narrowed", R"({"forms": [{"form": "8814", "fields": {"amount3": 1234567.89}}]})",
       "forms[0].amount3: 1,234,567.89 has more digits than Form 8814 prints: it prints as "
       "1,234,567.88"},
      {"a single's total", R"({"forms": [{"form": "4255", "fields": {"firstTotal2": 16777217}}]})",
       "forms[0].firstTotal2: 16,777,217 has more digits than Form 4255 prints: it prints as "
       "16,777,216"},
      {"an amount by its line", R"({"forms": [{"form": "3903", "fields": {"line5": 123456789}}]})",
       "forms[0].line5: 123,456,789 has more digits than Form 3903 prints: it prints as "
       "123,456,792"},
      {"cents that print alike", R"({"forms": [{"form": "3903", "fields": {"amount5": 1234.56}}]})",
       ""},
      {"a whole number a single holds",
       R"({"forms": [{"form": "3903", "fields": {"amount5": 16777216}}]})", ""},
      {"a dump's record",
       R"({"records": [{"record": 3, "layout": "ME", "fields": {"amount1": 99999999}}]})",
       "records[0].amount1: 99,999,999 has more digits than Form 3903 prints: it prints as "
       "100,000,000 (the file holds it as given); wider than the amount column of Form 3903 (99,999,999 at "
       "most): it prints as %100,000,000"},
      {"a line value Form 1040EZ prints",
       R"({"state": {"returnLineValues": {"form1040ez.line7": 123456789}}})",
       "\"state.returnLineValues\" entry 55 (form1040ez.line7): 123,456,789 has more digits than "
       "Form 1040EZ prints: it prints as 123,456,792 (the file holds it as given)"},
      {"a line value Form 6251 prints with every digit",
       R"({"state": {"returnLineValues": {"form6251.line1": 99999999}}})", ""},
      {"a line value an amount cannot keep",
       R"({"state": {"returnLineValues": {"9": 9007199254740993}}})",
       "\"state.returnLineValues\" entry 9: 9,007,199,254,740,993 has more digits than an amount keeps "
       "(about 16): the state holds 9,007,199,254,740,992"},
      {"an amount a file cannot keep", R"({"forms": [{"form": "3903", "fields": {"amount5": -9007199254740993}}]})",
       "forms[0].amount5: -9,007,199,254,740,993 has more digits than an amount keeps (about 16): the file "
       "holds -9,007,199,254,740,992"},
      {"a line value no form prints", R"({"state": {"returnLineValues": {"9": 123456789}}})", ""},
      {"an SSN too long", R"({"state": {"taxpayerSsn": "123-45-678901"}})",
       "\"state.taxpayerSsn\": \"123-45-678901\" is not a social security number in its usual "
       "shape "
       "NNN-NN-NNNN (it prints as given)"},
      {"an SSN without dashes",
       R"({"forms": [{"form": "8814", "fields": {"childSsn": "123456789"}}]})",
       "forms[0].childSsn: \"123456789\" is not a social security number"},
      {"a parent's SSN", R"({"forms": [{"form": "8615", "fields": {"parentSsn": "12-345-6789"}}]})",
       "forms[0].parentSsn: \"12-345-6789\" is not a social security number"},
      {"a sound SSN", R"({"state": {"spouseSsn": "123-45-6789", "taxpayerSsn": ""}})", ""},
      {"a ZIP code", R"({"clientRecord": {"zipCode": "1234"}})",
       "clientRecord.zipCode: \"1234\" is not a ZIP code in its usual shape NNNNN or NNNNN-NNNN"},
      {"a sound long ZIP code", R"({"clientRecord": {"zipCode": "12345-6789"}})", ""},
      {"a known filing status", R"({"state": {"filingStatus": "5"}})", ""},
      {"a code the field does not name",
       R"({"forms": [{"form": "W-2", "fields": {"ownerCode": "W"}}]})",
       "forms[0].ownerCode: \"W\" is none of its values (\"taxpayer\" or \"T\", \"spouse\" or "
       "\"S\"); the file holds it as given"},
      {"a blank code", R"({"forms": [{"form": "W-2", "fields": {"ownerCode": ""}}]})", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchClient client;
    const ClientFiles files = filesOf(client, c.text);
    std::string warnings;
    // Each warning gets a line end of its own, which lets the count of line ends below stand for
    // the count of warnings.
    for (const std::string& warning : files.warnings) warnings += warning + "\n";
    if (*c.warning == '\0') {
      // Compared as a whole, so any warning at all fails a case that expects none, and the failure
      // shows its text.
      EXPECT_EQ(warnings, "");
    } else {
      EXPECT_NE(warnings.find(c.warning), std::string::npos) << warnings;
      // One value gets one warning, even with two things to say. For 99999999 the narrowing to
      // 100,000,000 and the overflow of the column that follows from it are joined in a single
      // text.
      EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
    }
  }
}

// Two modules that print returnLineValues: one narrowed, one with every
// digit, both key 7 and each a key of its own, the second in print order.
constexpr ReturnLine kNarrowedLines[] = {{7, "formN.line1"}, {38, "formN.line2"}};
// Entry 7 is shared with the narrowed form under another line name, while 38 and 40 belong to one
// form each. The cases below need all three: a shared key, a key printed only narrowed and a key
// printed only exactly.
constexpr ReturnLine kExactLines[] = {{7, "formE.line4"}, {40, "formE.line5"}};
// narrowAmounts is left at its default here, and the cases below count on that default being to
// narrow.
constexpr FormInfo kNarrowingForm{
    .module = {.identity = {.name = "QZPN", .title = "Form N, narrowed"}},
    .formCode = "",
    .returnLines = kNarrowedLines};
// Setting narrowAmounts to false is the difference that matters: the same amount prints here with
// every digit, so only the width of the column can call for a warning.
constexpr FormInfo kExactForm{
    .module = {.identity = {.name = "QZPE", .title = "Form E, every digit"}},
    .formCode = "",
    .narrowAmounts = false,
    .returnLines = kExactLines};
// The result keeps a pointer to the form, so the form must outlive it. The two constants above do;
// a temporary passed here would not.
constexpr RegisteredModule lineModule(const FormInfo& form) {
  return {.form = &form, .identity = form.module.identity, .folder = "", .layout = nullptr,
          .sample = "", .reviewedPage = ""};
}
// The order is the print order, and the tests depend on it. With the exact form first, entry 7 is
// called formE.line4 in a dump, though the warning about narrowing calls it formN.line1.
constexpr RegisteredModule kLineModules[] = {lineModule(kExactForm), lineModule(kNarrowingForm)};

TEST(DescriptionMessagesTest, ALineValueIsWarnedOfWhereAFormPrintsItNarrowed) {
  // The names are built from the two modules above instead of the registry, so the keys and titles
  // in the cases stay valid whatever the real forms print.
  const ReturnLineNames lines(kLineModules);
  struct Case {
    const char* name;
    int key;
    double value;
    const char* warning;  // "" for none
  };
  // For entry 7 only Form N is named, since Form E prints 33,554,435 in full. For entry 38 the
  // width is judged after narrowing, so the overflow mark stands before 123,456,792; entry 40
  // keeps 123,456,789. An entry that no form prints draws nothing, however large its value.
  const Case cases[] = {
      {"printed narrowed and exact", 7, 33554435,
       "\"state.returnLineValues\" entry 7 (formN.line1): 33,554,435 has more digits than Form N "
       "prints: it prints as 33,554,436 (the file holds it as given)"},
      {"narrowed, and too wide for the column", 38, 123456789,
       "\"state.returnLineValues\" entry 38 (formN.line2): 123,456,789 has more digits than Form N "
       "prints: it prints as 123,456,792 (the file holds it as given); wider than the amount column of "
       "Form N (99,999,999 at most): it prints as %123,456,792"},
      {"too wide, printed with every digit", 40, 123456789,
       "\"state.returnLineValues\" entry 40 (formE.line5): 123,456,789 is wider than the amount column of "
       "Form E (99,999,999 at most): it prints as %123,456,789"},
      {"too wide at any width", 40, 18446744073709551616.0,
       "entry 40 (formE.line5): 18,446,744,073,709,551,616 is wider than the amount column of Form E "
       "(99,999,999 at most): it prints as %18,446,744,073,709,551,616"},
      {"a negative one", 38, -33554435,
       "\"state.returnLineValues\" entry 38 (formN.line2): -33,554,435 has more digits than Form "
       "N prints: it prints as -33,554,436"},
      {"one a single holds", 38, 16777216, ""},
      {"printed with every digit only", 40, 33554435, ""},
      {"printed by no form", 99, 123456789, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DescriptionWarnings warnings;
    // The key is written as a plain number, so the line name in the warning must come from the
    // lookup in lines and not from the input.
    warnOfState(json{{"returnLineValues", {{std::to_string(c.key), c.value}}}}, warnings, lines);
    if (*c.warning == '\0') {
      // The first warning is read only when the check fails, and then there is one, so the index
      // is never used on an empty list.
      EXPECT_TRUE(warnings.empty()) << warnings[0];
    } else {
      // This has to be an ASSERT: the next line reads the first warning, and an EXPECT would go on
      // to index an empty list.
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    }
  }
}

// A key by its form line stands for its entry number; a dump names a key
// by the line of the first module in print order that prints it, and only
// a key as QZMAIN writes it, with no other key for its entry.
TEST(DescriptionMessagesTest, LineValuesGoByEntryNumberOrFormLine) {
  const ReturnLineNames lines(kLineModules);
  // Two names may lead to one entry, as this and the next check show for entry 7. The form's
  // prefix is required, so a bare line4 has no entry.
  EXPECT_EQ(lines.keyOf("formN.line1"), 7);
  EXPECT_EQ(lines.keyOf("formE.line4"), 7);
  EXPECT_EQ(lines.keyOf("line4"), std::nullopt);
  // The way back can give only one name, and the first module in the list decides it.
  EXPECT_EQ(lines.nameOf(7), "formE.line4");
  // The four keys cover a line printed by one form, a line of a shared entry, a number with a
  // leading zero and a number that no form prints.
  const json given = {{"formN.line2", 1}, {"formE.line4", 2}, {"040", 3}, {"99", 4}};
  const json numbered = numberedLineValues(given, lines);
  // Only names are turned into numbers. "040" is not rewritten as "40", so a key given as a number
  // keeps its spelling.
  EXPECT_EQ(numbered, json({{"38", 1}, {"7", 2}, {"040", 3}, {"99", 4}}));
  // Naming undoes the numbering for this input: 38 and 7 get their lines back. "040" stays as it
  // is although entry 40 has a line, because QZMAIN would write it as "40", and 99 has no line to
  // be named by.
  EXPECT_EQ(namedLineValues(numbered, lines), given);
  // Alone, "7" would become formE.line4. With "07" beside it, both stand for entry 7, so both are
  // left as they are and the double entry stays visible.
  EXPECT_EQ(namedLineValues(json({{"7", 1}, {"07", 2}}), lines), json({{"7", 1}, {"07", 2}}));
}

// Runs the built program instead of calling the functions, to show that the warnings reach
// standard error and leave the exit status at 0.
TEST(DescriptionMessagesTest, WriteAndPrintSayTheWarningsAndKeepTheValue) {
  for (const char* command :
       {"write given.json", "print --client given.json --device out.prn --modules QZP3903"}) {
    SCOPED_TRACE(command);
    ScratchClient client;
    // The description names its client C. That is where C.CLI in the second warning comes from,
    // and the folder that the dump at the end reads.
    client.writeFile(
        "given.json",
        R"({"client": "C", "forms": [{"form": "3903", "fields": {"amount5": 123456789}}]})");
    // The cd makes given.json and out.prn relative to the scratch folder. Input comes from
    // /dev/null so the program cannot sit waiting for keys, and the two output streams go to
    // separate files so the warnings can be read alone.
    const std::string run = "cd '" + client.folder() + "' && '" QZ_BIN_DIR "/QZMAIN' " + command +
                            " </dev/null >stdout.txt 2>stderr.txt";
    // Stops this command's checks if the run failed, since the client files read below might then
    // not exist.
    ASSERT_EQ(std::system(run.c_str()), 0) << client.readFile("stderr.txt");
    const std::string errors = client.readFile("stderr.txt");
    // The first warning speaks of the description and uses its key, amount5. The second speaks of
    // the written file and uses the form line, line5. Both must appear for the one value.
    EXPECT_NE(
        errors.find("QZMAIN: warning: forms[0].amount5: 123,456,789 has more digits than Form "
                    "3903 prints: it prints as 123,456,792"),
        std::string::npos)
        << errors;
    // The column is too narrow for it either way: said of the file written.
    EXPECT_NE(
        errors.find("QZMAIN: warning: C.CLI record 3 (Form 3903) line5 holds 123456789, wider "
                    "than any form's amount column"),
        std::string::npos)
        << errors;
    // Index 2 is record 3, as the list starts at 0. The amount comes back as 123456789 and not as
    // the printed 123,456,792, which shows that narrowing belongs to printing and does not touch
    // the file.
    EXPECT_EQ(dumpClientFiles(client.path("C"))["records"][2]["fields"]["line5"], 123456789);
  }
}

// QZMAIN's command line, run in a scratch folder: its exit status, what it
// said on standard error and what it wrote on standard output.
struct CommandRun {
  // The exit status, or -1 when the command did not exit normally. No case expects -1, so such a
  // run fails its check.
  int status;
  std::string errors;
  std::string output;
};

// Each call gets a new, empty folder. The arguments go to the shell as they are and are split at
// blanks, so an argument that holds a blank needs its own quotes.
CommandRun qzmain(const std::string& arguments) {
  ScratchClient client;
  const std::string command = "cd '" + client.folder() + "' && '" QZ_BIN_DIR "/QZMAIN' " +
                              arguments + " </dev/null >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  // The exit code has a meaning only after a normal exit, hence the test before it. Both files are
  // read while the scratch client still exists; it is gone once the function returns, so the
  // result carries their text.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, client.readFile("stderr.txt"),
          client.readFile("stdout.txt")};
}

TEST(DescriptionMessagesTest, EachSubcommandsHelpNamesOnlyWhatItTakes) {
  struct Case {
    const char* arguments;
    std::vector<const char*> says;
    // Guards against one help text shared by all subcommands: write, dump and batch must not
    // explain run modes or status 141, which belong to print.
    std::vector<const char*> saysNot;
  };
  // The top-level help lists the subcommands and points to their own help, and must leave the exit
  // statuses and run modes to them.
  const Case cases[] = {
      {"write --help",
       {"--base", "Exit statuses: 0 the files were written;", "\"3903\" or \"ME\"",
        "\"line11\" or \"amount11\""},
       {"Run modes", "Modules (any letter case)", "141", "--device"}},
      {"dump --help",
       {"--base", "--output", "Exit statuses: 0 the description was written",
        "by their form lines"},
       {"Run modes", "Modules (any letter case)", "141", "--device"}},
      {"print --help",
       {"--run-mode", "Modules (any letter case): QZPW2, QZP2210,", "Run modes: 0 prints",
        "141 the screen's reader went away"},
       {"the files were written"}},
      {"batch --help",
       {"--jobs", "Exit statuses: 0 every client printed normally"},
       {"Run modes", "141", "--run-mode"}},
      {"--help",
       {"write", "dump", "print", "batch", "QZMAIN SUBCOMMAND --help"},
       {"Run modes", "Exit statuses"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandRun run = qzmain(c.arguments);
    // Help that was asked for is a success, and its text is looked for on standard output, not
    // among the errors.
    EXPECT_EQ(run.status, 0);
    for (const char* text : c.says)
      EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    for (const char* text : c.saysNot)
      EXPECT_EQ(run.output.find(text), std::string::npos) << text << "\n" << run.output;
  }
}

TEST(DescriptionMessagesTest, ACommandLineSlipGetsTheNearestName) {
  // Where a name is near, the guess is part of the fragment. For --colour and frobnicate the
  // fragment runs straight from the name to the opening bracket, so an unwanted guess would break
  // the match. With --run-mdoe=1 the message names the option without its value.
  const std::pair<const char*, const char*> cases[] = {
      {"prnt --client a.json",
       "QZMAIN: no subcommand \"prnt\"; did you mean print? (the subcommands are write, dump, "
       "print, batch, serve, schema, reference)"},
      {"print --client a.json --module QZP2210",
       "QZMAIN: print has no option --module; did you mean --modules? (print takes --help, "
       "--client, --base,"},
      {"print --client a.json --run-mdoe=1",
       "print has no option --run-mdoe; did you mean --run-mode?"},
      {"dump --bsae X",
       "QZMAIN: dump has no option --bsae; did you mean --base? (dump takes --help, "
       "--base, --output)"},
      {"write a.json --colour", "QZMAIN: write has no option --colour (write takes"},
      {"frobnicate", "QZMAIN: no subcommand \"frobnicate\" (the subcommands are"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments);
    // The folder holds no a.json, so these answers must come from the command line alone, before
    // the missing file could be reported instead.
    const CommandRun run = qzmain(arguments);
    EXPECT_EQ(run.status, 64);  // a wrong argument, as every program of the package
    // The message belongs on standard error, so one written to standard output would not be found
    // here.
    EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
  }
}

}  // namespace
}  // namespace qz
