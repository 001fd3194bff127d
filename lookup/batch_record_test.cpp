/*
 * Checks that records survive encode and decode unchanged, that decoding refuses cut, extended or
 * out-of-range bytes, and that the CSV export pads every line to one field count across records.
 */
#include "lookup/batch_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

BatchRecord Found() {
  BatchRecord r;
  r.keywordField = "kw";
  // Table rows are already joined CSV fields; the widths 2 and 3 make this record need 3 columns.
  r.tables = {{2, {"a,b", "1,2"}}, {3, {"x,y,z"}}};
  return r;
}

TEST(BatchRecordTest, RoundTripsAndRefusesAnythingButAWholeRecord) {
  BatchRecord failed;
  failed.outcome = BatchOutcome::kFailed;
  failed.keywordField = "\"a,b\"";
  failed.reasonField = "reason";
  // BatchRecord{} is a found record with an empty keyword and no tables.
  for (const BatchRecord& r : {Found(), failed, BatchRecord{}}) {
    const std::string bytes = EncodeBatchRecord(r);
    const std::optional<BatchRecord> back = DecodeBatchRecord(bytes);
    ASSERT_TRUE(back);
    // Re-encoding the decoded record must give exactly the bytes it came from.
    EXPECT_EQ(EncodeBatchRecord(*back), bytes);
    // Every shorter prefix, and any byte more, is not a record.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(DecodeBatchRecord(bytes.substr(0, n))) << n;
    EXPECT_FALSE(DecodeBatchRecord(bytes + "x"));
  }
  // Counts far beyond the bytes there are are refused before anything is reserved.
  std::string huge = EncodeBatchRecord(BatchRecord{});
  huge.replace(huge.size() - 4, 4, "\xFF\xFF\xFF\x7F");
  EXPECT_FALSE(DecodeBatchRecord(huge));
  BatchRecord wide = Found();
  // Encoding writes the width as given; only decoding refuses it.
  wide.tables[0].columns = 1001;  // more than any page's table has
  EXPECT_FALSE(DecodeBatchRecord(EncodeBatchRecord(wide)));
  std::string badOutcome = EncodeBatchRecord(BatchRecord{});
  badOutcome[0] = 3;
  EXPECT_FALSE(DecodeBatchRecord(badOutcome));
}

TEST(BatchRecordTest, EveryLineHasTheKeywordAndTheBatchsNumberOfFields) {
  BatchRecord none;
  none.outcome = BatchOutcome::kNoResult;
  none.keywordField = "n";
  none.reasonField = "no";
  BatchRecord emptyFound;
  emptyFound.keywordField = "e";
  // Found gives 3 from its widest table, so the header and every line get 1 + 3 = 4 fields.
  const uint32_t columns = std::max({BatchRecordColumns(Found()), BatchRecordColumns(none)});
  EXPECT_EQ(columns, 3u);
  std::string csv = BatchCsvHeader(columns);
  for (const BatchRecord& r : {Found(), none, emptyFound}) AppendBatchCsvLines(csv, r, columns);
  // A found record with no tables still gives one line: the keyword and empty fields.
  EXPECT_EQ(csv, "\xEF\xBB\xBF" + std::string("关键词") + ",,,\r\n"
                 "kw,a,b,\r\n"
                 "kw,1,2,\r\n"
                 "kw,x,y,z\r\n"
                 "n,no,,\r\n"
                 "e,,,\r\n");
}

}  // namespace
