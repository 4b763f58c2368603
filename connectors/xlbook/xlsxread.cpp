// Reads .xlsx and .xlsm workbooks into the book model: the zip through QuaZip, each part through
// QXmlStreamReader (workbook, relationships, shared strings, styles for date formats, sheets).
// Not the .xls reader, and nothing is written.
#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QString>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <set>

#include "bookmodel.h"

namespace {

// Bytes of one part unpacked: far above the parts of real workbooks, low enough that a small
// hostile file cannot unpack into all memory.
constexpr qint64 XLSX_PART_MAX = qint64(256) << 20;
constexpr long double DBL_MAX_PRINTED = 1.797693134862316e+308L; // the largest double to 16 digits
// Built-in number formats that show dates or times.
const std::set<int> DATE_FORMAT_IDS = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                                       45, 46, 47, 50, 51, 52, 53, 54, 55, 56, 57, 58};

struct Reader {
    XlBook* book;
    QuaZip zip;
    QStringList shared;
    std::vector<bool> styleIsDate; // per cell format (the s attribute)

    bool fail(const QString& why) {
        book->error = why.toStdString();
        return false;
    }
};

// One part of the zip, whole; false when it is missing (when required), unreadable or too large.
bool readPart(Reader& r, const QString& name, QByteArray* out, bool required) {
    if (!r.zip.setCurrentFile(name)) return required ? r.fail("The workbook has no part " + name) : true;
    QuaZipFile f(&r.zip);
    if (!f.open(QIODevice::ReadOnly)) return r.fail("Cannot unpack " + name);
    char buf[65536];
    qint64 n;
    while ((n = f.read(buf, sizeof buf)) > 0) {
        if (out->size() + n > XLSX_PART_MAX) return r.fail("The part " + name + " is too large");
        out->append(buf, int(n));
    }
    if (n < 0 || f.getZipError() != UNZ_OK) return r.fail("Cannot unpack " + name);
    f.close();
    if (f.getZipError() != UNZ_OK) return r.fail("The part " + name + " is damaged");
    return true;
}

bool xmlFailed(Reader& r, const QXmlStreamReader& x, const QString& part) {
    if (!x.hasError()) return false;
    r.fail(QString("Bad XML in %1 at line %2: %3").arg(part).arg(x.lineNumber()).arg(x.errorString()));
    return true;
}

// A format code shows a date when it holds a date or time letter outside quotes, escapes and
// colour or condition brackets.
bool dateFormatCode(const QString& code) {
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const int end = code.indexOf(']', i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inner == "h" || inner == "hh" || inner == "m" || inner == "mm" || inner == "s" || inner == "ss")
                return true;
            if (end < 0) return false;
            i = end;
        } else if (QString("dmyhsDMYHS").contains(c)) {
            return true;
        }
    }
    return false;
}

bool readStyles(Reader& r) {
    QByteArray data;
    if (!readPart(r, "xl/styles.xml", &data, false)) return false;
    if (data.isEmpty()) return true; // no styles: no dates
    QHash<int, bool> customDate;
    QXmlStreamReader x(data);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) inCellXfs = false;
        if (!x.isStartElement()) continue;
        const auto a = x.attributes();
        if (x.name() == QLatin1String("numFmt")) {
            customDate[a.value("numFmtId").toInt()] = dateFormatCode(a.value("formatCode").toString());
        } else if (x.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && x.name() == QLatin1String("xf")) {
            const int id = a.value("numFmtId").toInt();
            r.styleIsDate.push_back(customDate.contains(id) ? customDate[id] : DATE_FORMAT_IDS.count(id) > 0);
        }
    }
    return !xmlFailed(r, x, "xl/styles.xml");
}

// The text of the element the reader is on (an <si> or <is>): its <t> runs, without phonetic ones.
QString richText(QXmlStreamReader& x) {
    QString text;
    const QString end = x.name().toString();
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("rPh")) ++phonetic;
        else if (x.isEndElement() && x.name() == QLatin1String("rPh")) --phonetic;
        else if (x.isStartElement() && x.name() == QLatin1String("t") && phonetic == 0) text += x.readElementText();
        else if (x.isEndElement() && x.name() == end) break;
    }
    return text;
}

bool readSharedStrings(Reader& r) {
    QByteArray data;
    if (!readPart(r, "xl/sharedStrings.xml", &data, false)) return false;
    if (data.isEmpty()) return true;
    QXmlStreamReader x(data);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("si")) continue;
        if (r.shared.size() >= XLBOOK_CELLS_MAX) return r.fail("The workbook has too many shared strings");
        r.shared.append(richText(x));
    }
    return !xmlFailed(r, x, "xl/sharedStrings.xml");
}

// "AB12" -> row 11, column 27; false for anything else or past the sheet limits.
bool cellRef(const QString& ref, int64_t* row, int64_t* col) {
    int i = 0;
    int64_t c = 0, rr = 0;
    for (; i < ref.size() && ref[i].isLetter() && ref[i].toLatin1(); ++i) {
        c = c * 26 + (ref[i].toUpper().toLatin1() - 'A' + 1);
        if (c > XLBOOK_COLS_MAX) return false;
    }
    if (i == 0 || i == ref.size()) return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit() || ref[i].toLatin1() == 0) return false;
        rr = rr * 10 + (ref[i].toLatin1() - '0');
        if (rr > XLBOOK_ROWS_MAX) return false;
    }
    if (rr < 1) return false;
    *row = rr - 1;
    *col = c - 1;
    return true;
}

// A number written past the largest double: the largest double where the text is that double
// printed to 16 digits (1.797693134862316e+308, as writers print it), else an infinity.
bool overflowingNumber(const QString& value, double* x) {
    const QByteArray text = value.trimmed().toLatin1();
    long double v = 0;
    const auto r = std::from_chars(text.constData(), text.constData() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.constData() + text.size() || !std::isfinite(v) ||
        std::fabs(v) <= (long double)DBL_MAX)
        return false;
    const double sign = v < 0 ? -1.0 : 1.0;
    *x = std::fabs(v) <= DBL_MAX_PRINTED ? sign * DBL_MAX : sign * HUGE_VAL;
    return true;
}

// One <c> element: its place (from r, or the next after the previous cell) and value.
bool readCell(Reader& r, QXmlStreamReader& x, XlSheet* sheet, int64_t row, int64_t* nextCol) {
    const auto a = x.attributes();
    int64_t cr = row, cc = *nextCol;
    const QString ref = a.value("r").toString();
    if (a.hasAttribute("r") && !cellRef(ref, &cr, &cc)) return r.fail("Bad cell reference " + ref.left(40));
    *nextCol = cc + 1;
    const QString t = a.value("t").toString();
    const int style = a.value("s").toInt();
    QString value;
    bool hasValue = false, inlineText = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == QLatin1String("c")) break;
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("v")) {
            value = x.readElementText();
            hasValue = true;
        } else if (x.name() == QLatin1String("is")) {
            value = richText(x);
            hasValue = inlineText = true;
        }
    }
    BookCell cell;
    const bool textKind = t == "str" || t == "inlineStr" || inlineText;
    if (!hasValue || (!textKind && value.trimmed().isEmpty())) { // a formula stored without its result
        cell.type = XLCELL_BLANK;
    } else if (t == "s") {
        bool ok = false;
        const qlonglong k = value.toLongLong(&ok);
        if (!ok || k < 0 || k >= r.shared.size()) return r.fail("Bad shared string number " + value);
        cell.type = XLCELL_STRING;
        cell.text = r.shared[int(k)].toStdString();
    } else if (textKind || t == "d") {
        cell.type = XLCELL_STRING;
        cell.text = value.toStdString();
    } else if (t == "b") {
        cell.type = XLCELL_BOOLEAN;
        cell.number = value.trimmed() == "1" ? 1 : 0;
    } else if (t == "e") {
        cell.type = XLCELL_ERROR;
        cell.text = value.toStdString();
    } else {
        bool ok = false;
        cell.number = value.toDouble(&ok);
        if (!ok) ok = overflowingNumber(value, &cell.number);
        if (!ok) return r.fail("Bad number " + value.left(40));
        cell.type = XLCELL_NUMBER;
        cell.date = style >= 0 && size_t(style) < r.styleIsDate.size() && r.styleIsDate[size_t(style)];
    }
    return r.book->put(sheet, cr, cc, std::move(cell));
}

bool readSheet(Reader& r, const QString& part, XlSheet* sheet) {
    QByteArray data;
    if (!readPart(r, part, &data, true)) return false;
    QXmlStreamReader x(data);
    int64_t row = -1, nextCol = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const qlonglong rr = x.attributes().value("r").toLongLong(&ok);
            if (ok && (rr < 1 || rr > XLBOOK_ROWS_MAX)) return r.fail("Bad row number in " + part);
            row = ok ? rr - 1 : row + 1;
            nextCol = 0;
        } else if (x.name() == QLatin1String("c")) {
            if (!readCell(r, x, sheet, row < 0 ? 0 : row, &nextCol)) return false;
        }
    }
    return !xmlFailed(r, x, part);
}

// The sheets of the workbook in order: names and the parts their relationships point at.
bool readWorkbook(Reader& r, QList<QPair<QString, QString>>* sheets) {
    QByteArray rels, wb;
    if (!readPart(r, "xl/_rels/workbook.xml.rels", &rels, true) || !readPart(r, "xl/workbook.xml", &wb, true))
        return false;
    QHash<QString, QString> target;
    QXmlStreamReader x(rels);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
            const QString t = x.attributes().value("Target").toString();
            target[x.attributes().value("Id").toString()] = QDir::cleanPath(t.startsWith('/') ? t.mid(1) : "xl/" + t);
        }
    }
    if (xmlFailed(r, x, "xl/_rels/workbook.xml.rels")) return false;
    QXmlStreamReader w(wb);
    while (!w.atEnd()) {
        w.readNext();
        if (!w.isStartElement()) continue;
        const auto a = w.attributes();
        if (w.name() == QLatin1String("workbookPr")) {
            const QString v = a.value("date1904").toString();
            r.book->date1904 = v == "1" || v == "true";
        } else if (w.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& at : a)
                if (at.name() == QLatin1String("id")) id = at.value().toString();
            if (!target.contains(id)) return r.fail("The sheet " + a.value("name").toString() + " has no part");
            sheets->append({a.value("name").toString(), target[id]});
        }
    }
    return !xmlFailed(r, w, "xl/workbook.xml");
}

} // namespace

bool xlsxLoad(XlBook* book, const std::string& fileName) {
    Reader r{book, QuaZip(QString::fromStdString(fileName)), {}, {}};
    if (!r.zip.open(QuaZip::mdUnzip)) return r.fail("Cannot open " + QString::fromStdString(fileName) + " as a workbook");
    QList<QPair<QString, QString>> sheets;
    if (!readWorkbook(r, &sheets) || !readStyles(r) || !readSharedStrings(r)) return false;
    book->sheets.resize(size_t(sheets.size()));
    for (int i = 0; i < sheets.size(); ++i) {
        book->sheets[size_t(i)].name = sheets[i].first.toStdString();
        if (!readSheet(r, sheets[i].second, &book->sheets[size_t(i)])) return false;
    }
    return true;
}
