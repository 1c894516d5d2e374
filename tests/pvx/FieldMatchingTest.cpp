/*
 * Checks how rows of a workbook are matched to the fields and groups of a project. Names are first
 * reduced to loose keys or recognised as full-name fields, parts of them or name orders, and
 * groups and fields are then looked up in a snapshot built by hand. The matcher remembers which
 * fields are taken, so in its test the order of the calls is part of what is checked. The notes
 * for the user are compared word for word.
 */
#include "pvx/FieldMatching.h"

#include <gtest/gtest.h>

#include "pvx/ExcelReader.h"

namespace {

// A snapshot made by hand: groups of field names.
Pvx::PISnapshot Snapshot(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups)
{
    Pvx::PISnapshot s;
    // Groups and fields share one counter, so no two GUIDs are equal. A group with two fields gets
    // 1, its fields 2 and 3, and the next group 4.
    UInt32 id = 1;
    for (const auto& [name, fields] : groups) {
        Pvx::PIGroup g;
        g.guid.time_low = id++;
        g.name = name.c_str();
        for (const std::string& f : fields) {
            Pvx::PIField field;
            field.guid.time_low = id++;
            field.name = f.c_str();
            // The group is pushed only after its fields, so the present size is the index it will
            // have. The field index in the next line is taken before its push for the same reason.
            field.group = s.groups.size();
            g.fieldIndexes.push_back(s.fields.size());
            s.fields.push_back(field);
        }
        s.groups.push_back(g);
    }
    return s;
}

struct Lists {
    GS::Array<GS::UniString> approximate, ambiguous, skipped;
};

std::vector<std::string> Texts(const GS::Array<GS::UniString>& list)
{
    std::vector<std::string> out;
    for (const GS::UniString& t : list)
        out.push_back(t.ToUtf8());
    return out;
}

}  // namespace

TEST(FieldMatching, LooseKeyForgivesCaseDiacriticsAndSpacing)
{
    struct Case {
        const char* text;
        const char* key;
    } cases[] = {
        {"Projekt  N\xC3\xA1me ", "projekt name"},
        {"   ", ""},
        {"A\tB", "a b"},
        {"\xC2\xA0 Lead\r\nTrail \xC2\xA0", "lead trail"},
        {"Stra\xC3\x9F"
         "e",
         "strase"},  // ß is one s
        {"\xC3\x89"
         "cole \xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "ecole lodz"},  // upper case folds after lower-casing
        {"\xC4\x85\xC4\x99\xC3\xBF\xC4\x9F", "\xC4\x85\xC4\x99\xC3\xBF\xC4\x9F"},  // ą ę ÿ ğ stay
        {"Ș\xC8\x9B", "st"},
        {"Tel. (1)", "tel. (1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pvx::LooseKey(c.text), c.key) << c.text;
}

TEST(FieldMatching, NamesOfFullFieldsPartsAndNameOrder)
{
    EXPECT_TRUE(Pvx::IsFullField("client full name"));
    EXPECT_FALSE(Pvx::IsFullField("Client Full Name "));  // no trimming
    EXPECT_TRUE(Pvx::IsPartOfFullField("Client Given Name"));
    EXPECT_TRUE(Pvx::IsPartOfFullField("CAD Technician Name Order"));
    EXPECT_TRUE(Pvx::IsPartOfFullField("site postcode"));
    EXPECT_FALSE(Pvx::IsPartOfFullField("ClientGiven Name"));
    EXPECT_FALSE(Pvx::IsPartOfFullField("Site Given Name"));  // places have no names
    EXPECT_FALSE(Pvx::IsPartOfFullField("CAD Technician City"));

    // An empty code gets the same label as "p-g-m-f-s", while an unknown code such as "x-y" is
    // returned as it is.
    EXPECT_EQ(Pvx::NameOrderLabelFor("").ToUtf8(), "Given Name First");
    EXPECT_EQ(Pvx::NameOrderLabelFor("p-g-m-f-s").ToUtf8(), "Given Name First");
    EXPECT_EQ(Pvx::NameOrderLabelFor("p-f-g-m-s").ToUtf8(), "Family Name First");
    EXPECT_EQ(Pvx::NameOrderLabelFor("x-y").ToUtf8(), "x-y");
    EXPECT_EQ(Pvx::NameOrderCodeFor(" family name first ")->ToUtf8(), "p-f-g-m-s");
    EXPECT_EQ(Pvx::NameOrderCodeFor("p-g-m-f-s")->ToUtf8(), "p-g-m-f-s");
    EXPECT_FALSE(Pvx::NameOrderCodeFor("P-G-M-F-S"));  // codes only exactly
    EXPECT_FALSE(Pvx::NameOrderCodeFor("Surname first"));
}

TEST(FieldMatching, GroupsByNameThenStandardGuidThenLooseKey)
{
    Pvx::PISnapshot s = Snapshot({{"Projekt", {}}, {"Site  Détails", {}}, {"Extras", {}}});
    // The group keeps its own name but gets the GUID of a standard group, as if a user had renamed
    // "Project Details" to "Projekt".
    s.groups[0].guid = *Pvx::StandardGroupGuid("Project Details");
    EXPECT_EQ(Pvx::MatchGroup(s, "extras"), std::optional<size_t>(2));
    EXPECT_EQ(Pvx::MatchGroup(s, "Project details"), std::optional<size_t>(0));  // renamed, found by GUID
    EXPECT_EQ(Pvx::MatchGroup(s, "site details"), std::optional<size_t>(1));
    EXPECT_EQ(Pvx::MatchGroup(s, "Client Details"), std::nullopt);
    EXPECT_FALSE(Pvx::StandardGroupGuid("Extras"));

    GS::Array<Pvx::ProjectInfoField> rows;
    // Five rows give two notes. The second spelling of "Project details" is not noted again,
    // "Extras" is found under its own name, and the empty category is passed over.
    for (const char* category : {"Project details", "PROJECT DETAILS", "Client Details", "Extras", ""})
        rows.Push({"Row", "", category, 2});
    EXPECT_EQ(Texts(Pvx::StandardGroupNotes(rows, s)),
              (std::vector<std::string>{"Category \"Project details\" -> group \"Projekt\" (renamed in Archicad)",
                                        "Category \"Client Details\": the standard group no longer exists in this "
                                        "project"}));
}

TEST(FieldMatching, RowsClaimFieldsExactlyThenLooselyAndNeverGuess)
{
    const Pvx::PISnapshot s =
        Snapshot({{"A", {"Project Name", "Client Name", "projekt name", "Strase", "Dup", "Client Full Name"}},
                  {"B", {"project name", "DUP", "Strasse"}}});
    // One matcher serves all the rows below, and each match can claim a field, so moving a call
    // can change the results after it.
    Pvx::FieldMatcher matcher(s);
    Lists l;
    auto match = [&](const char* row) { return matcher.Match(row, l.approximate, l.ambiguous, l.skipped); };
    using O = Pvx::FieldMatcher::Outcome;

    auto r = match("Project Name");  // exact wins over the same name in another case
    EXPECT_EQ(r.outcome, O::Matched);
    EXPECT_EQ(r.field, 0u);
    r = match("Projekt  N\xC3\xA1me ");
    EXPECT_EQ(r.outcome, O::Matched);
    EXPECT_EQ(r.field, 2u);
    // Neither "Dup" nor "DUP" is exactly "dup", and both fit it equally, so the row is settled
    // without a field.
    EXPECT_EQ(match("dup").outcome, O::Done);  // Dup and DUP
    // The key of "Straße" is "strase", which fits field 3. "Strasse" in group B keeps both its s
    // and is no rival.
    r = match("Straße");
    EXPECT_EQ(r.outcome, O::Matched);
    EXPECT_EQ(r.field, 3u);
    EXPECT_EQ(match("Client Name").outcome, O::Matched);
    EXPECT_EQ(match("client name").outcome, O::Done);  // the field is taken
    EXPECT_EQ(match("Nothing like it").outcome, O::Unmatched);
    r = match("Client Full Name");
    EXPECT_EQ(r.outcome, O::Done);
    EXPECT_TRUE(r.claimed);
    EXPECT_EQ(match("Contact Full Name").outcome, O::Done);  // skipped without a field too

    EXPECT_EQ(Texts(l.approximate),
              (std::vector<std::string>{"\"Projekt  N\xC3\xA1me \" -> Archicad field \"projekt name\"",
                                        "\"Straße\" -> Archicad field \"Strase\""}));
    EXPECT_EQ(Texts(l.ambiguous),
              (std::vector<std::string>{"Ambiguous (several Archicad fields match, none synced): \"dup\"",
                                        "Several Excel rows match the Archicad field \"Client Name\" - only the "
                                        "first is synced, not \"client name\""}));
    EXPECT_EQ(Texts(l.skipped),
              (std::vector<std::string>{"Skipped (concatenated / Archicad-generated): \"Client Full Name\"",
                                        "Skipped (concatenated / Archicad-generated): \"Contact Full Name\""}));
    std::vector<bool> claimed(s.fields.size());
    // Field 5 is claimed although its row was skipped. Fields 4 and 7, the two that fit "dup",
    // stay unclaimed, as do 6 and 8, which no row took.
    for (size_t i : {0, 1, 2, 3, 5})
        claimed[i] = true;
    EXPECT_EQ(matcher.Claimed(), claimed);
}
