// A CSV file of a realistic dataframe for the tests and benchmarks of the desktop: a header, then
// rows of an id, a name of a given number of distinct texts and six numbers.
#pragma once

#include <QByteArray>

constexpr int LABELLED_CSV_COLUMNS = 8;

// Row i (from 0) has the id i + 1 and the name "n" followed by (i * 7919) % labels.
inline QByteArray labelledCsv(int rows, int labels)
{
    QByteArray text = "id,name,x1,x2,x3,x4,x5,x6\n";
    text.reserve(rows * 48);
    for (int i = 0; i < rows; ++i) {
        text += QByteArray::number(i + 1) + ",n" + QByteArray::number(qint64(i) * 7919 % labels);
        for (int j = 1; j <= 6; ++j)
            text += ',' + QByteArray::number((i * j) % 1000) + ".5";
        text += '\n';
    }
    return text;
}
