#pragma once

#include <QCoreApplication>
#include <QString>
#include <QVariant>

namespace kovantu {

// The application title: "Kovantu v" and the version of User.ini. The main window takes it as
// its caption; message boxes, the gauge and the about box show it.
inline QString applicationTitle()
{
    return qApp ? qApp->property("kovantuApplicationTitle").toString() : QString();
}

inline void setApplicationTitle(const QString &title)
{
    if (qApp)
        qApp->setProperty("kovantuApplicationTitle", title);
}

} // namespace kovantu
