#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace kovantu::test {

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Answers every message box the code under test opens while it lives: with `answer` where the
// box has that button, else with its first button. Records what was shown.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    std::vector<ShownBox> shown;
    QStringList texts() const
    {
        QStringList t;
        for (const ShownBox &b : shown)
            t << b.text;
        return t;
    }

private:
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            shown.push_back({box->windowTitle(), box->text(), box->icon()});
            QAbstractButton *b = box->button(answer_);
            if (!b)
                b = box->buttons().value(0);
            b->click();
        }
    }
    QMessageBox::StandardButton answer_;
    QTimer timer_;
};

} // namespace kovantu::test
