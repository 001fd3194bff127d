#include "browser/table_export.h"

#include <gtest/gtest.h>

#include "browser/html_test_support.h"

namespace html {
namespace {

using testing::U;

const std::string kBom = "\xEF\xBB\xBF";

std::string Csv(const std::string& html) { return TablesAsCsv(BuildPage(U(html))); }

struct CsvCase {
  const char* html;
  const char* csv;  // after the byte order mark
};

class CsvExport : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvExport, WritesTheTablesAsExcelReadsThem) {
  EXPECT_EQ(Csv(GetParam().html), kBom + GetParam().csv) << GetParam().html;
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvExport, ::testing::Values(
    // No table, or a table without cells: nothing but the byte order mark.
    CsvCase{"", ""},
    CsvCase{"<p>text</p>", ""},
    CsvCase{"<table></table><table><tr></tr></table>", ""},
    // Plain rows; white space collapsed as shown; CJK as UTF-8.
    CsvCase{"<table><tr><th> 关键词 </th><th>指数</th></tr><tr><td>手机\n  壳</td><td>42</td></tr></table>",
            "关键词,指数\r\n手机 壳,42\r\n"},
    // Quoting: commas, quotes, line breaks inside a cell; fields with none stay bare.
    CsvCase{"<table><tr><td>a,b</td><td>say \"hi\"</td><td>one<br>two</td><td><p>p1</p><p>p2</p></td><td>'x'</td></tr></table>",
            "\"a,b\",\"say \"\"hi\"\"\",\"one\ntwo\",\"p1\np2\",'x'\r\n"},
    // A trailing <br> adds no line; a leading one does.
    CsvCase{"<table><tr><td>a<br></td><td><br>b</td></tr></table>", "a,\"\nb\"\r\n"},
    // Spans: the covered places are empty fields, so the columns line up.
    CsvCase{"<table><tr><td colspan=2>a</td><td>b</td></tr><tr><td>c</td><td>d</td><td>e</td></tr></table>",
            "a,,b\r\nc,d,e\r\n"},
    CsvCase{"<table><tr><td rowspan=2>a</td><td>b</td><td rowspan=3>x</td></tr><tr><td>c</td></tr>"
            "<tr><td>d</td><td>e</td></tr></table>",
            "a,b,x\r\n,c,\r\nd,e,\r\n"},
    CsvCase{"<table><tr><td rowspan=2 colspan=2>a</td></tr><tr></tr><tr><td></td><td>z</td></tr></table>",
            "a,\r\n,\r\n,z\r\n"},
    // Empty cells keep their place; every record has as many fields as the widest row, so a header
    // spanning the last columns, or a short row, does not shift what readers take for columns.
    CsvCase{"<table><tr><td></td><td>b</td><td></td></tr></table>", ",b,\r\n"},
    CsvCase{"<table><tr><th>关键词</th><th colspan=2>指数</th></tr><tr><td>a</td><td>1</td><td>2</td></tr>"
            "<tr><td>b</td></tr></table>",
            "关键词,指数,\r\na,1,2\r\nb,,\r\n"},
    // Two tables: an empty record between them; a caption is a record of its own.
    CsvCase{"<table><caption>表一</caption><tr><td>1</td></tr></table><p>between</p><table><tr><td>2</td></tr></table>",
            "表一\r\n1\r\n\r\n2\r\n"},
    CsvCase{"<table><caption>表二</caption><tr><td>1</td><td>2</td></tr></table>", "表二,\r\n1,2\r\n"},
    // A nested table: the outer cell holds its text as copied, then it follows as a table of its own.
    CsvCase{"<table><tr><td>out<table><tr><td>i1</td><td>i2</td></tr></table></td><td>z</td></tr></table>",
            "\"out\ni1\ti2\",z\r\n\r\ni1,i2\r\n"},
    // No-break spaces as spaces, soft hyphens and zero-width spaces left out; image alt text shown.
    CsvCase{"<table><tr><td>a&nbsp;b&shy;c&#x200B;d</td><td><img alt=\"图\"></td></tr></table>", "a bcd,图\r\n"},
    // Text Excel would run as a formula gets an apostrophe; numbers and dashes stay as they are.
    CsvCase{"<table><tr><td>=HYPERLINK(\"x\")</td><td>@SUM(A1)</td><td>+cmd|' /C calc'!A0</td><td>-2+3</td></tr>"
            "<tr><td>-12.5%</td><td>+1,234</td><td>-</td><td>--</td><td>-</td></tr></table>",
            "\"'=HYPERLINK(\"\"x\"\")\",'@SUM(A1),'+cmd|' /C calc'!A0,'-2+3,\r\n-12.5%,\"+1,234\",-,--,-\r\n"},
    // A tab before the sign hides it from the check but not from Excel.
    CsvCase{"<table><tr><td><pre>\t=1+1</pre></td></tr></table>", "'\t=1+1\r\n"},
    // Characters outside the BMP, and a lone surrogate, as UTF-8.
    CsvCase{"<table><tr><td>&#x1F600;</td><td>&#xD800;</td></tr></table>", "\xF0\x9F\x98\x80,\xEF\xBF\xBD\r\n"}));

TEST(CsvExport, TellsWhetherThereIsATableToExport) {
  EXPECT_FALSE(HasExportableTable(BuildPage(u"<p>none</p>")));
  EXPECT_FALSE(HasExportableTable(BuildPage(u"<table><tr></tr></table>")));
  EXPECT_TRUE(HasExportableTable(BuildPage(u"<div><table><tr><td></td></tr></table></div>")));
}

TEST(CsvExport, DeepAndWideTablesStayBounded) {
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += "<table><tr><td>";
  deep += "x";
  std::string csv = Csv(deep);
  EXPECT_EQ(csv.substr(0, kBom.size() + 3), kBom + "x\r\n");
  // A huge colspan counts as the thousand columns a table can have.
  EXPECT_EQ(Csv("<table><tr><td colspan=100000>a</td></tr><tr><td rowspan=100000>b</td></tr></table>"),
            kBom + "a" + std::string(999, ',') + "\r\nb" + std::string(999, ',') + "\r\n");
}

}  // namespace
}  // namespace html
