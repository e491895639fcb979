#pragma once

#include "platform/grid/grid.h"
#include "platform/ini/inifile.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QAction;
class QRadioButton;
class QSplitter;

namespace kovantu::grid {

// The questions and notices of the layout actions; tests put their own in.
struct LayoutMessages {
    std::function<void(QWidget *parent, const QString &text)> inform;
    std::function<bool(QWidget *parent, const QString &text)> ask; // Yes/No; true on Yes
    // Modal QMessageBox boxes titled with the application's display name.
    static LayoutMessages boxes();
};

inline const QString kLayoutRemovedNotice =
    QStringLiteral("셋팅을 완료 하였습니다. 열려있는 창을 닫았다 다시 열면 원래 화면이 적용됩니다.");
inline const QString kNoUserLayoutNotice = QStringLiteral(
    "등록된 사용자 형식이 없습니다.\n\n표 왼쪽 상단 열의 보이기/감추기/이동 기능을 이용하여 사용하기 편리한 "
    "표 모양을 만든 뒤,  [저장]버튼을 클릭하세요.");
inline const QString kAskSaveUserLayout = QStringLiteral("변경한 사용자 형식을 저장하겠습니까?");
inline const QString kAskRemoveUserLayout = QStringLiteral("등록된 사용자 형식을 제거하겠습니까?");
inline const QString kAskSaveDivider = QStringLiteral("변경된 가름 선의 위치를 저장하겠습니까?");

// The look the row indicator takes while a saved layout is in force (EditedGrid: white).
inline CellStyle editedGridStyle()
{
    return CellStyle{Qt::white, {}, false};
}

// The register shape: "형식 저장" stores the layout without a word, "형식 제거" removes the file
// with a notice; a window shown restores the file when there is one. Pickers name the same two
// actions acSettingSave "셋팅저장" and acSettingOriginal "원래대로".
class RegisterLayout : public QObject {
    Q_OBJECT
public:
    enum class Shape { Register, Picker };
    RegisterLayout(Grid *grid, QString path, LayoutMessages messages = LayoutMessages::boxes(),
                   CellStyle edited = editedGridStyle(), Shape shape = Shape::Register);

    const QString &path() const { return path_; }
    QAction *saveAction() const { return save_; }
    QAction *removeAction() const { return remove_; }

    // On showing the window: restores the file when it exists and marks the indicator.
    bool restoreOnShow();
    // "형식 저장": the folder with its parents, then the layout into the file.
    bool save(QString *error = nullptr);
    // "형식 제거": deletes an existing file and tells so; without a file nothing happens. The
    // grid keeps its present arrangement until the window is opened again.
    bool remove();

private:
    QPointer<Grid> grid_;
    QString path_;
    LayoutMessages messages_;
    CellStyle edited_;
    QAction *save_;
    QAction *remove_;
};

// The report shape: radio buttons "기본" (rdo_simple), optional "확장" (rdo_detail) and
// "사용자" (rdo_user), and btn_usergrid captioned "저장" or "제거". A radio button's handler runs
// when it becomes checked, by the user or by code.
class ReportLayout : public QObject {
    Q_OBJECT
public:
    struct Buttons {
        QRadioButton *simple = nullptr;
        QRadioButton *user = nullptr;
        QAbstractButton *userGrid = nullptr;
        QRadioButton *detail = nullptr; // may be absent
    };
    // extendedBands: the bands the basic layout hides.
    ReportLayout(Grid *grid, QString path, Buttons buttons, std::vector<int> extendedBands = {},
                 LayoutMessages messages = LayoutMessages::boxes(), CellStyle edited = editedGridStyle());

    const QString &path() const { return path_; }
    QAction *saveAction() const { return save_; }
    QAction *removeAction() const { return remove_; }

    // On showing: "사용자" when the file exists, otherwise "기본"; its handler runs even when
    // the button was checked at design, so the layout is in force before the first query.
    void show();
    // "형식 저장" (the button while it reads "저장"): asks, stores, checks "사용자", "제거".
    void saveLayout();
    // "형식 제거" (the button while it reads "제거"): asks, deletes, checks "기본", "저장".
    void removeLayout();

    void basicChosen();
    void detailChosen();
    void userChosen();

private:
    QPointer<Grid> grid_;
    QString path_;
    Buttons buttons_;
    std::vector<int> extendedBands_;
    LayoutMessages messages_;
    CellStyle edited_;
    QAction *save_;
    QAction *remove_;
};

// The divider positions of the list windows: User.ini, section [Splitter], one key per window
// holding the height of the upper panel pnl_list in pixels.
class SplitterPositions {
public:
    explicit SplitterPositions(ini::IniFile &userIni) : ini_(userIni) {}
    // The height of the table for the keys it names; 0 for any other key.
    static int defaultHeight(const QString &key);
    // The stored height, or the default when the key is missing, empty or not a number.
    int height(const QString &key) const;
    // Stores the height and writes the file.
    bool setHeight(const QString &key, int height);

private:
    ini::IniFile &ini_;
};

// Keeps one window's divider: applies the stored height on showing and, when the user drops
// the divider, asks and stores it.
class SplitterKeeper : public QObject {
    Q_OBJECT
public:
    SplitterKeeper(QSplitter *splitter, QWidget *pnl_list, QString key, ini::IniFile *userIni,
                   LayoutMessages messages = LayoutMessages::boxes());
    void apply();
    void setPanelHeight(int height);
    // The splitter's moved event: the question, and on Yes the present height stored.
    void dropped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QSplitter> splitter_;
    QPointer<QWidget> panel_;
    QString key_;
    ini::IniFile *ini_;
    LayoutMessages messages_;
    bool moved_ = false;
};

} // namespace kovantu::grid
