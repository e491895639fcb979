#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace kovantu::test {

// One notch of a real mouse wheel over the middle of `w`: spontaneous, so Qt gives the focus
// by the wheel as it does for a user, and it travels on to the parents that do not take it.
inline void turnWheel(QWidget *w, int delta = -120)
{
    const QPointF at = w->rect().center();
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // Sent events lose the mark; the application's own delivery keeps it.
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
}

inline std::string shownValue(QWidget *box)
{
    if (auto *date = qobject_cast<QDateEdit *>(box))
        return date->date().toString(Qt::ISODate).toStdString();
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->currentText().toStdString();
    return {};
}

// The wheel over each box of `scroll` that does not have the focus scrolls the form and changes
// nothing; over the focused box it changes the box and not the form.
inline void expectWheelScrollsPast(QScrollArea *scroll, const std::vector<QWidget *> &boxes, QWidget *elsewhere)
{
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the form scrolls";
    for (QWidget *box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_TRUE(box->isEnabled());
        elsewhere->setFocus();
        bar->setValue(0);
        const std::string before = shownValue(box);
        turnWheel(box);
        EXPECT_EQ(shownValue(box), before);
        EXPECT_FALSE(box->hasFocus());
        EXPECT_GT(bar->value(), 0);
    }
    QWidget *box = boxes.front();
    box->setFocus();
    const int at = bar->value();
    const std::string before = shownValue(box);
    turnWheel(box);
    EXPECT_NE(shownValue(box), before) << "the focused box takes the wheel";
    EXPECT_EQ(bar->value(), at);
}

} // namespace kovantu::test
