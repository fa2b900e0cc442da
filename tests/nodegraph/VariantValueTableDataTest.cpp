/*
 * Checks a table of named rows and columns whose cells hold ints, doubles or strings, and its
 * output as separated text and as HTML. The tests build small tables, mostly through letters(),
 * and compare whole output strings, so separators, line ends and the order of error, title and
 * cells are all fixed here. Further tests cover access outside the table, refused changes of
 * shape, copying and clearing.
 */
#include <gtest/gtest.h>

#include "nodegraph/VariantValueTableData.h"

namespace {

typedef VariantValueTableData Table;

Table letters() {
    Table t;
    t.setRowNames({"r1", "r2"});
    t.addColumn("a", std::vector<int>{1, 2});
    t.addColumn("b", std::vector<std::string>{"x", "y"});
    return t;
}

TEST(ValueDataBase, Defaults) {
    const ValueDataBase base;
    EXPECT_EQ(base.getTypeName(), "ValueDataBase");
    EXPECT_EQ(base.getInfoText(), "");
    EXPECT_EQ(base.toText(";"), "");
    EXPECT_EQ(base.toHtml(), "");
    const Table table = letters();
    EXPECT_EQ(table.getTypeName(), "ValueDataBase");
    EXPECT_EQ(table.getInfoText(), "");
}

TEST(VariantValueTableData, ToTextWritesHeaderAndRows) {
    // The header starts with the separator because the column of row names has no heading.
    EXPECT_EQ(letters().toText(";"), ";a;b\nr1;1;x\nr2;2;y\n");

    Table numbers;
    numbers.setRowNames({"mean"});
    numbers.addColumn("red", std::vector<double>{1.0 / 3.0});
    numbers.addColumn("n", std::vector<double>{1234567.0});
    numbers.setError(ErrorValue("no frame"));
    // Doubles are written with six significant digits, so 1234567 becomes 1.23457e+06. The error
    // takes a line of its own before the header.
    EXPECT_EQ(numbers.toText(", "), "Error: no frame\n, red, n\nmean, 0.333333, 1.23457e+06\n");

    Table empty;
    EXPECT_EQ(empty.toText("|"), "|\n");
}

TEST(VariantValueTableData, ToHtmlColoursOnlyTheChannelHeaders) {
    Table t;
    t.setTitle("Stats");
    t.setRowNames({"max"});
    t.addColumn("red", std::vector<int>{1});
    t.addColumn("green", std::vector<int>{2});
    t.addColumn("blue", std::vector<int>{3});
    // Differs from "red" only in case and so gets no colour. The cell format wraps the value but
    // not the header.
    t.addColumn("Red", std::vector<double>{0.5}, Table::CellFormat("<b>", "</b>"));
    EXPECT_EQ(t.toHtml(),
              "<h3>Stats</h3><html>\n"
              "<table border='0' width='100%'><tr><th></th>"
              "<th><font color=\"#C80014\">red</font></th>"
              "<th><font color=\"#1EAA1E\">green</font></th>"
              "<th><font color=\"#2222D5\">blue</font></th>"
              "<th>Red</th></tr>\n"
              "<tr><td>max</td><td>1</td><td>2</td><td>3</td><td><b>0.5</b></td></tr>\n"
              "</table>\n</html>\n");
}

TEST(VariantValueTableData, ToHtmlWithoutCellsHasOnlyErrorAndTitle) {
    Table t;
    // Columns without rows: the HTML then leaves out the table and the column names, while the
    // text still has its header line.
    t.addColumn("a", std::vector<int>{});
    t.addColumn("b", std::vector<int>{});
    t.setTitle("T");
    t.setError(ErrorValue("bad"));
    EXPECT_EQ(t.toHtml(), "<h4><font color=\"#FFFF00\">Error: bad</font></h4>\n<h3>T</h3>");
    EXPECT_EQ(t.toText(";"), "Error: bad\n;a;b\n");
    EXPECT_EQ(Table().toHtml(), "");
}

TEST(VariantValueTableData, AccessorsAnswerEmptyOutsideTheTable) {
    const Table t = letters();
    EXPECT_EQ(t.getColumnName(1), "b");
    EXPECT_EQ(t.getColumnName(5), "");
    EXPECT_EQ(t.getColumnName(-1), "");
    EXPECT_EQ(t.getRowName(1), "r2");
    EXPECT_EQ(t.getRowName(2), "");
    EXPECT_EQ(t.getColumnFormat(7), Table::CellFormat());
    EXPECT_EQ(boost::get<int>(t.getCell(1, 0)), 2);
    EXPECT_EQ(boost::get<std::string>(t.getCell(0, 1)), "x");
    // Outside the table the answer is an int 0. boost::get would throw if the cell held another
    // type, so the type is checked too.
    for (const auto& rc : {std::make_pair(2, 0), std::make_pair(0, 2), std::make_pair(-1, 0), std::make_pair(0, -1)})
        EXPECT_EQ(boost::get<int>(t.getCell(rc.first, rc.second)), 0) << rc.first << "," << rc.second;
}

TEST(VariantValueTableData, MutatorsKeepTheShapeConsistent) {
    Table t = letters();
    // One value or one name does not fit two rows, so both calls are refused and the table stays 2
    // x 2.
    EXPECT_FALSE(t.addColumn("short", std::vector<int>{1}));
    EXPECT_FALSE(t.setRowNames({"only"}));
    EXPECT_EQ(t.getNumColumns(), 2);
    EXPECT_EQ(t.getNumRows(), 2);
}

TEST(VariantValueTableData, CopyAndClear) {
    Table t = letters();
    t.setTitle("title");
    t.setError(ErrorValue(3, "e"));
    Table copy(t);
    Table assigned;
    // Kept apart from the declaration so that the assignment operator runs and not the copy
    // constructor.
    assigned = t;
    for (const Table* c : {&copy, &assigned}) {
        EXPECT_EQ(c->toText(";"), t.toText(";"));
        EXPECT_EQ(c->getTitle(), "title");
        EXPECT_EQ(c->getError().getErrorCode(), 3);
    }
    // Clearing also removes the title and the error, which leaves the text of a new table.
    t.clear();
    EXPECT_EQ(t.getNumColumns(), 0);
    EXPECT_EQ(t.getNumRows(), 0);
    EXPECT_EQ(t.getTitle(), "");
    EXPECT_FALSE(t.getError().isError());
    EXPECT_EQ(t.getColumnName(0), "");
    EXPECT_EQ(t.toText(";"), ";\n");
    // The copies are unaffected.
    EXPECT_EQ(copy.getNumColumns(), 2);
}

} // namespace
