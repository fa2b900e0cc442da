#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/variant.hpp>

#include "foundation/ErrorValue.h"

// Base of the values that value ports carry and that can render themselves as text.
class ValueDataBase {
public:
    virtual ~ValueDataBase();
    // "ValueDataBase"
    virtual std::string getTypeName() const;
    // Empty.
    virtual std::string getInfoText() const;
    // Empty here; the separated-text form of the value in subclasses.
    virtual std::string toText(const std::string& separator) const;
    // Empty here; the HTML form of the value in subclasses.
    virtual std::string toHtml() const;
};

// A small table of int, double and text cells with column and row names, an optional title, HTML
// formats per column and an error state.
//
// Invariant, kept by every mutator: there are as many columns as column names and formats (the
// column count), and every column holds one value per row name (the row count).
class VariantValueTableData : public ValueDataBase {
public:
    typedef boost::variant<int, double, std::string> Cell;
    typedef boost::variant<std::vector<int>, std::vector<double>, std::vector<std::string>> Column;
    // HTML put before and after each data cell of a column; two empty texts mean none.
    typedef std::pair<std::string, std::string> CellFormat;

    VariantValueTableData();
    VariantValueTableData(const VariantValueTableData& other);
    VariantValueTableData& operator=(const VariantValueTableData& other);
    ~VariantValueTableData() override;

    // Title, formats, names and columns emptied, both counts 0, error back to none.
    void clear();

    // Sets the row names (and with them the row count) of a table without columns; returns false and
    // changes nothing when the table already has columns.
    bool setRowNames(const std::vector<std::string>& names);
    // Appends a column; returns false and changes nothing when its length is not the row count.
    bool addColumn(const std::string& name, const Column& values, const CellFormat& format = CellFormat());
    void setTitle(const std::string& title) { mTitle = title; }
    void setError(const ErrorValue& error) { mError = error; }

    const std::string& getTitle() const { return mTitle; }
    const ErrorValue& getError() const { return mError; }
    int getNumColumns() const { return mNumColumns; }
    int getNumRows() const { return mNumRows; }

    // The i-th name, or an empty text when there is none.
    std::string getColumnName(int i) const;
    std::string getRowName(int i) const;
    // The i-th format, or a pair of empty texts when there is none.
    CellFormat getColumnFormat(int i) const;
    // The cell of the row and column, of its column's type; the int 0 outside the table.
    Cell getCell(int row, int column) const;

    // Separated text: an error line when the error flag is set, the header line (an empty corner,
    // then the column names) and one line per row (row name, then the cells); the separator stands
    // between two fields. Numbers in the stream's default form.
    std::string toText(const std::string& separator) const override;
    // An HTML table (error and title in front); without cells only the error and title parts.
    std::string toHtml() const override;

private:
    std::vector<std::string> mColumnNames;
    std::vector<std::string> mRowNames;
    std::vector<CellFormat> mColumnFormats;
    ErrorValue mError;
    int mNumColumns;
    int mNumRows;
    std::string mTitle;
    std::vector<Column> mColumns;
};
