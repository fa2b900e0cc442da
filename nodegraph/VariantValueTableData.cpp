#include "nodegraph/VariantValueTableData.h"

#include <locale>
#include <sstream>

ValueDataBase::~ValueDataBase() {}

std::string ValueDataBase::getTypeName() const {
    return "ValueDataBase";
}

std::string ValueDataBase::getInfoText() const {
    return std::string();
}

std::string ValueDataBase::toText(const std::string&) const {
    return std::string();
}

std::string ValueDataBase::toHtml() const {
    return std::string();
}

namespace {

typedef VariantValueTableData::Cell Cell;
typedef VariantValueTableData::Column Column;

struct ColumnLength : boost::static_visitor<size_t> {
    template <typename V>
    size_t operator()(const V& values) const {
        return values.size();
    }
};

struct CellAt : boost::static_visitor<Cell> {
    explicit CellAt(size_t row) : row(row) {}
    template <typename V>
    Cell operator()(const V& values) const {
        if (row >= values.size())
            return Cell(0);
        return Cell(values[row]);
    }
    size_t row;
};

// Numbers in the stream's default form, whatever the process-wide locale.
std::ostringstream classicStream() {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

} // namespace

VariantValueTableData::VariantValueTableData() : mError(), mNumColumns(0), mNumRows(0) {}

VariantValueTableData::VariantValueTableData(const VariantValueTableData& other) = default;

VariantValueTableData& VariantValueTableData::operator=(const VariantValueTableData& other) = default;

VariantValueTableData::~VariantValueTableData() {}

void VariantValueTableData::clear() {
    mTitle.clear();
    mColumnFormats.clear();
    mColumnNames.clear();
    mRowNames.clear();
    mColumns.clear();
    mNumColumns = 0;
    mNumRows = 0;
    mError = ErrorValue();
}

bool VariantValueTableData::setRowNames(const std::vector<std::string>& names) {
    if (!mColumns.empty())
        return false;
    mRowNames = names;
    mNumRows = static_cast<int>(names.size());
    return true;
}

bool VariantValueTableData::addColumn(const std::string& name, const Column& values, const CellFormat& format) {
    if (boost::apply_visitor(ColumnLength(), values) != mRowNames.size())
        return false;
    mColumnNames.push_back(name);
    mColumnFormats.push_back(format);
    mColumns.push_back(values);
    mNumColumns = static_cast<int>(mColumns.size());
    return true;
}

std::string VariantValueTableData::getColumnName(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= mColumnNames.size())
        return std::string();
    return mColumnNames[static_cast<size_t>(i)];
}

std::string VariantValueTableData::getRowName(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= mRowNames.size())
        return std::string();
    return mRowNames[static_cast<size_t>(i)];
}

VariantValueTableData::CellFormat VariantValueTableData::getColumnFormat(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= mColumnFormats.size())
        return CellFormat();
    return mColumnFormats[static_cast<size_t>(i)];
}

VariantValueTableData::Cell VariantValueTableData::getCell(int row, int column) const {
    if (row < 0 || column < 0 || static_cast<size_t>(column) >= mColumns.size())
        return Cell(0);
    return boost::apply_visitor(CellAt(static_cast<size_t>(row)), mColumns[static_cast<size_t>(column)]);
}

std::string VariantValueTableData::toText(const std::string& separator) const {
    std::ostringstream out = classicStream();
    if (mError.isError())
        out << "Error: " << mError.getMsg() << "\n";
    out << separator;
    for (int c = 0; c < mNumColumns; ++c) {
        if (c > 0)
            out << separator;
        out << getColumnName(c);
    }
    out << "\n";
    for (int r = 0; r < mNumRows; ++r) {
        out << getRowName(r) << separator;
        for (int c = 0; c < mNumColumns; ++c) {
            if (c > 0)
                out << separator;
            out << getCell(r, c);
        }
        out << "\n";
    }
    return out.str();
}

std::string VariantValueTableData::toHtml() const {
    std::ostringstream out = classicStream();
    if (mError.isError())
        out << "<h4><font color=\"#FFFF00\">Error: " << mError.getMsg() << "</font></h4>\n";
    if (!mTitle.empty())
        out << "<h3>" << mTitle << "</h3>";
    if (static_cast<long long>(mNumColumns) * mNumRows < 1)
        return out.str();

    // Per column name: the header wrapping (only the colour channels are coloured) and the data
    // cells' format.
    std::vector<CellFormat> headerFormats(mColumnNames.size());
    std::vector<CellFormat> cellFormats(mColumnNames.size());
    for (size_t c = 0; c < mColumnNames.size(); ++c) {
        const std::string& name = mColumnNames[c];
        if (name == "red")
            headerFormats[c] = CellFormat("<font color=\"#C80014\">", "</font>");
        else if (name == "green")
            headerFormats[c] = CellFormat("<font color=\"#1EAA1E\">", "</font>");
        else if (name == "blue")
            headerFormats[c] = CellFormat("<font color=\"#2222D5\">", "</font>");
        const CellFormat format = getColumnFormat(static_cast<int>(c));
        if (!format.first.empty() || !format.second.empty())
            cellFormats[c] = format;
    }
    auto formatOf = [](const std::vector<CellFormat>& formats, int c) {
        return static_cast<size_t>(c) < formats.size() ? formats[static_cast<size_t>(c)] : CellFormat();
    };

    out << "<html>\n<table border='0' width='100%'><tr><th></th>";
    for (int c = 0; c < mNumColumns; ++c) {
        const CellFormat header = formatOf(headerFormats, c);
        out << "<th>" << header.first << getColumnName(c) << header.second << "</th>";
    }
    out << "</tr>\n";
    for (int r = 0; r < mNumRows; ++r) {
        out << "<tr><td>" << getRowName(r) << "</td>";
        for (int c = 0; c < mNumColumns; ++c) {
            const CellFormat format = formatOf(cellFormats, c);
            out << "<td>" << format.first << getCell(r, c) << format.second << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</table>\n</html>\n";
    return out.str();
}
