// The .xls reader of the book layer: runs the reader program (xlsread.cpp) beside this library on
// the file, as a process of its own, and fills the book from the stream it writes (xlsstream.h)
// with every count and length checked. A reader that cannot start, dies, fails or writes a broken
// stream leaves an error, never a damaged book or a stray process.
// Not FreeXL's caller (xlsread.cpp).
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "readerproc.h"
#include "xlsstream.h"

namespace {

constexpr const char* READER_NAME = ORVEX_XLSREAD_NAME;

// The reader program beside this library, found when the library is loaded (so that a relative
// name it was opened by is taken from the folder it was opened in); empty when there is none.
std::string readerBesideThis() {
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&readerBesideThis), &self) || !self.dli_fname) return "";
    char* real = realpath(self.dli_fname, nullptr);
    if (!real) return "";
    const std::string own = real;
    std::free(real);
    return own.substr(0, own.find_last_of('/') + 1) + READER_NAME;
}
const std::string readerBeside = readerBesideThis();

// How a stream ended: the whole book; the reader's error (in book->error); a cell the book
// refused (its limits, in book->error); or no stream of the format.
enum class StreamEnd { WHOLE, FAILED, REFUSED, BROKEN };

bool readCell(StreamIn& in, uint32_t rows, uint32_t cols, uint32_t* row, uint32_t* col, BookCell* cell) {
    uint8_t type = 0, date = 0;
    if (!in.u32(row) || !in.u32(col) || *row >= rows || *col >= cols || !in.byte(&type) || !in.byte(&date) ||
        !in.f64(&cell->number) || !in.text(&cell->text, XLS_TEXT_BYTES_MAX))
        return false;
    cell->type = XlCellType(type);
    cell->date = date == 1;
    if (type == XLCELL_NUMBER) return date <= 1 && cell->text.empty();
    return type == XLCELL_STRING && date == 0 && cell->number == 0;
}

StreamEnd readError(StreamIn& in, XlBook* book) {
    std::string message;
    if (!in.text(&message, XLS_TEXT_BYTES_MAX) || message.empty() || !in.atEnd()) return StreamEnd::BROKEN;
    book->error = std::move(message);
    return StreamEnd::FAILED;
}

StreamEnd readStream(StreamIn& in, XlBook* book) {
    uint8_t tag = 0, date1904 = 0;
    uint32_t count = 0;
    if (!in.byte(&tag)) return StreamEnd::BROKEN;
    if (tag == XLS_TAG_ERROR) return readError(in, book);
    if (tag != XLS_TAG_BOOK || !in.byte(&date1904) || date1904 > 1 || !in.u32(&count) || count > XLS_SHEETS_MAX)
        return StreamEnd::BROKEN;
    book->date1904 = date1904 == 1;
    book->sheets.resize(count);
    XlSheet* sheet = nullptr;
    uint32_t done = 0, rows = 0, cols = 0;
    for (;;) {
        if (!in.byte(&tag)) return StreamEnd::BROKEN;
        switch (tag) {
        case XLS_TAG_SHEET:
            if (done == count || !in.u32(&rows) || !in.u32(&cols) || !xlsSheetFits(rows, cols))
                return StreamEnd::BROKEN;
            sheet = &book->sheets[done++];
            if (!in.text(&sheet->name, XLS_TEXT_BYTES_MAX)) return StreamEnd::BROKEN;
            break;
        case XLS_TAG_CELL: {
            uint32_t row = 0, col = 0;
            BookCell cell;
            if (!sheet || !readCell(in, rows, cols, &row, &col, &cell)) return StreamEnd::BROKEN;
            if (!book->put(sheet, row, col, std::move(cell))) return StreamEnd::REFUSED;
            break;
        }
        case XLS_TAG_END:
            return done == count && in.atEnd() ? StreamEnd::WHOLE : StreamEnd::BROKEN;
        case XLS_TAG_ERROR:
            return readError(in, book);
        default:
            return StreamEnd::BROKEN;
        }
    }
}

} // namespace

bool xlsLoadThrough(XlBook* book, const std::string& fileName, const std::string& readerPath) {
    const std::string failure = "Cannot open " + fileName + " as a workbook";
    if (readerPath.empty()) {
        book->error = failure + " (the .xls reader " + READER_NAME + " is not beside the book layer)";
        return false;
    }
    ReaderProcess reader;
    if (const int err = reader.start(readerPath, fileName)) {
        book->error = failure + " (cannot start the .xls reader " + readerPath + ": " + std::strerror(err) + ")";
        return false;
    }
    StreamIn in(reader.channel());
    const StreamEnd end = readStream(in, book);
    const bool exited = reader.finish(end == StreamEnd::WHOLE || end == StreamEnd::FAILED);
    if (end == StreamEnd::REFUSED) return false;
    if (!exited || end == StreamEnd::BROKEN) {
        book->error = failure + " (the reader stopped: the file is damaged)";
        return false;
    }
    return end == StreamEnd::WHOLE;
}

bool xlsLoad(XlBook* book, const std::string& fileName) { return xlsLoadThrough(book, fileName, readerBeside); }
