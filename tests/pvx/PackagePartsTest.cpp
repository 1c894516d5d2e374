// Story parts, custom document properties, content types and relationships.
#include <gtest/gtest.h>

#include "pvx/DocxXml.h"

namespace Pvx::DocxXml {
namespace {

const std::string kVt = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
// Written on added properties only. A property that is already in the part keeps its own id, as
// the "f" in the update case shows.
const std::string kFmtid = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

TEST(PackageParts, NewCustomPropertiesPart)
{
    // An empty part text is valid input and yields a whole new part with its XML declaration. The
    // first property gets pid 2, the lowest the format allows for custom properties.
    const std::string text = SetCustomProperties("", {{"Pvx Version", "abc"}});
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                             "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                             "custom-properties\" xmlns:vt=\"";
    // Guards the literal itself: 57 characters of declaration with its line end, plus 102 of the
    // root tag up to the opening quote.
    ASSERT_EQ(head.size(), 159u);
    EXPECT_EQ(text, head + kVt + "\"><property fmtid=\"" + kFmtid +
                        "\" pid=\"2\" name=\"Pvx Version\"><vt:lpwstr>abc</vt:lpwstr></property></Properties>");
    const std::string four = SetCustomProperties("", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    // Pairs pid 2 with "a" up to pid 5 with "d", so the ids must rise without gaps in the order
    // given.
    for (int pid = 2; pid <= 5; ++pid)
        EXPECT_NE(four.find("pid=\"" + std::to_string(pid) + "\" name=\"" + std::string(1, char('a' + pid - 2))),
                  std::string::npos);
    EXPECT_EQ(ReadCustomProperties(four),
              (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}));
}

TEST(PackageParts, UpdatesAndAddsPropertiesInPlace)
{
    // The value types namespace is bound to "v" here, so new values must use that prefix and not
    // "vt". The highest pid stands first, which tells the highest id plus one (8) from the last id
    // plus one (3).
    const std::string existing = "<?xml version=\"1.0\"?><Properties xmlns=\"x\" xmlns:v=\"" + kVt +
                                 "\">"
                                 "<property fmtid=\"f\" pid=\"7\" name=\"Count\" extra=\"1\"><v:i4>3</v:i4></property>"
                                 "<property fmtid=\"f\" pid=\"2\" name=\"Old\"/></Properties>";
    const std::string text = SetCustomProperties(existing, {{"Count", "4 & <5>"}, {"New", "n"}, {"Old", "o"}});
    // Count keeps its pid and its extra attribute, but its integer value becomes a string element.
    // The self-closed Old is opened to take a value. Both stay in place, and only New is appended.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\"?><Properties xmlns=\"x\" xmlns:v=\"" + kVt +
                  "\">"
                  "<property fmtid=\"f\" pid=\"7\" name=\"Count\" extra=\"1\"><v:lpwstr>4 &amp; &lt;5&gt;</v:lpwstr>"
                  "</property><property fmtid=\"f\" pid=\"2\" name=\"Old\"><v:lpwstr>o</v:lpwstr></property>"
                  "<property fmtid=\"" +
                  kFmtid +
                  "\" pid=\"8\" name=\"New\"><v:lpwstr>n</v:lpwstr></property>"
                  "</Properties>");
    EXPECT_EQ(ReadCustomProperties(text).at("Count"), "4 & <5>");
}

TEST(PackageParts, DeclaresTheValueTypesNamespaceWhenMissing)
{
    // Without a declaration for the value types, "vt" is added to the root tag, or the new
    // elements would have an unbound prefix. Quotes in a name must be escaped, since it is written
    // as an attribute.
    const std::string text = SetCustomProperties("<Properties xmlns=\"x\"></Properties>", {{"A \"q\"", "v"}});
    EXPECT_EQ(text, "<Properties xmlns:vt=\"" + kVt + "\" xmlns=\"x\"><property fmtid=\"" + kFmtid +
                        "\" pid=\"2\" name=\"A &quot;q&quot;\"><vt:lpwstr>v</vt:lpwstr></property></Properties>");
    EXPECT_EQ(ReadCustomProperties(text).count("A \"q\""), 1u);
}

TEST(PackageParts, BrokenCustomPartIsReplaced)
{
    // Both elements are left unclosed, so nothing can be inserted reliably. The text is dropped
    // and a new part built, which loses the old property "x".
    const std::string text = SetCustomProperties("<Properties><property name=\"x\">", {{"A", "v"}});
    EXPECT_EQ(text.find("name=\"x\""), std::string::npos);
    EXPECT_EQ(ReadCustomProperties(text), (std::map<std::string, std::string>{{"A", "v"}}));
    EXPECT_TRUE(ReadCustomProperties("<Properties><property name=\"x\">").empty());
}

TEST(PackageParts, LaterPropertyOfTheSameNameWins)
{
    // Values are read from string and integer elements alike, and here even without a declared
    // "vt" prefix. A property with no value element is still listed, with an empty text.
    const std::string text = "<Properties><property name=\"a\"><vt:lpwstr>1</vt:lpwstr></property>"
                             "<property name=\"a\"><vt:i4>2</vt:i4></property><property name=\"b\"/></Properties>";
    EXPECT_EQ(ReadCustomProperties(text), (std::map<std::string, std::string>{{"a", "2"}, {"b", ""}}));
}

TEST(PackageParts, ContentTypeOverride)
{
    const std::string types = "<Types><Override PartName=\"/docProps/custom.xml\" ContentType=\"x\"/></Types>";
    // The part name alone decides: an existing override stays as it is even though its content
    // type "x" differs from the "y" asked for.
    EXPECT_EQ(AddContentTypeOverride(types, "/docProps/custom.xml", "y"), types);
    EXPECT_EQ(
        AddContentTypeOverride("<Types><Default Extension=\"xml\"/></Types>", "/docProps/custom.xml", "y"),
        "<Types><Default Extension=\"xml\"/><Override PartName=\"/docProps/custom.xml\" ContentType=\"y\"/></Types>");
    // A types text with no closing tag has no place for the entry and comes back unchanged.
    EXPECT_EQ(AddContentTypeOverride("<Types>", "/a", "y"), "<Types>");
}

TEST(PackageParts, Relationship)
{
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
    // The ids skip 3, and the new relationship takes it. Going by the count of entries plus one
    // would give rId4, which is already in use.
    const std::string rels = "<Relationships><Relationship Id=\"rId1\"/><Relationship Id=\"rId2\"/>"
                             "<Relationship Id=\"rId4\"/></Relationships>";
    EXPECT_EQ(AddRelationship(rels, type, "docProps/custom.xml"),
              "<Relationships><Relationship Id=\"rId1\"/><Relationship Id=\"rId2\"/><Relationship Id=\"rId4\"/>"
              "<Relationship Id=\"rId3\" Type=\"" +
                  type + "\" Target=\"docProps/custom.xml\"/></Relationships>");
    const std::string has =
        "<Relationships><Relationship Id=\"x\" Type=\"" + type + "\" Target=\"a\"/></Relationships>";
    // One relationship of this type is enough, so the call changes nothing, although the id and
    // the target differ.
    EXPECT_EQ(AddRelationship(has, type, "docProps/custom.xml"), has);
    // Unlike the custom properties, an empty relationships text does not start a new part.
    EXPECT_EQ(AddRelationship("", type, "docProps/custom.xml"), "");
}

TEST(PackageParts, StoryParts)
{
    const std::string wml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    // The header is listed before the document on purpose: the result must still begin with the
    // document. The comments part is no story here, and the last two names are skipped because one
    // has nothing after the slash and the other has no leading slash.
    const std::string types = "<Types><Override PartName=\"/word/header1.xml\" ContentType=\"" + wml +
                              "header+xml\"/>"
                              "<Override PartName=\"/word/document.xml\" ContentType=\"" +
                              wml +
                              "document.main+xml\"/>"
                              "<Override PartName=\"/word/footer1.xml\" ContentType=\"" +
                              wml +
                              "footer+xml\"/>"
                              "<Override PartName=\"/word/comments.xml\" ContentType=\"" +
                              wml +
                              "comments+xml\"/>"
                              "<Override PartName=\"/\" ContentType=\"" +
                              wml +
                              "footer+xml\"/>"
                              "<Override PartName=\"word/footer2.xml\" ContentType=\"" +
                              wml + "footer+xml\"/></Types>";
    EXPECT_EQ(StoryParts(types),
              (std::vector<std::string>{"word/document.xml", "word/header1.xml", "word/footer1.xml"}));
    // A macro-enabled template has a main content type with another prefix, and its document must
    // be found all the same.
    const std::string macro = "<Types><Override PartName=\"/word/document.xml\" ContentType=\"application/"
                              "vnd.ms-word.template.macroEnabledTemplate.main+xml\"/></Types>";
    EXPECT_EQ(StoryParts(macro), std::vector<std::string>{"word/document.xml"});
}

}  // namespace
}  // namespace Pvx::DocxXml
