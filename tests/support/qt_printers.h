/*
 * These printers sit in the global namespace beside the Qt types, where gtest's lookup by argument
 * type finds them.
 */
#pragma once
// Readable gtest failure messages for the Qt values the tests compare.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i > 0) *os << ", ";
        // Goes through the QString overload, quotes included, so an empty list prints as {} and a
        // list of one empty string as {""}.
        PrintTo(l[i], os);
    }
    *os << '}';
}
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << 'x' << s.height(); }
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << '(' << r.x() << ", " << r.y() << ", " << r.width() << 'x' << r.height() << ')';
}
