// The sent-mail list: the period with both ends, the kind words, subtotals that open the outer
// groups only, the layout file, a row's "파일열기" and one tab from the menu.
#include "mail/maillist.h"
#include "mail/mailfixture.h"
#include "mail/windows.h"

#include "app/daterange.h"
#include "app/main.h"
#include "app/mainmenu.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridviewmodel.h"
#include "support/boxanswerer.h"
#include "support/screenshots.h"

#include <QAction>
#include <QDateEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace kovantu;
using namespace kovantu::test;
using app::TMailList_f;

namespace {

// Seeds seven mails around March 2024, so each test can pick its rows through the period alone.
// One real file and one path without a file cover both outcomes of opening an attachment.
class MailList : public MailFixture {
protected:
    void SetUp() override
    {
        // Must come first: the lines below need the documents folder on disk and an open database.
        MailFixture::SetUp();
        existing = documents() + u("/거래명세서20240315-10302512.pdf");
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
        f.close();
        // date, kind, customer, subject, file
        add("2024-02-29", "A", "가나상사", u("2월 거래장"), existing);
        // The first and last day of March each have a mail, with neighbours on 29 February and 1
        // April, so an end that is off by one day changes the result.
        add("2024-03-01", "B", "한빛상사", u("첫날"), existing);
        // No file is created at this path, which makes it the attachment that has gone missing.
        add("2024-03-15", "C", "가나상사", u("견적"), documents() + QStringLiteral("/moved.pdf"));
        add("2024-03-15", "B", "한빛상사", u("명세서"), existing);
        add("2024-03-31", "D", "한빛상사", u("마지막날"), existing);
        // X is a kind the list has no word for. This row is inserted before the one of 1 April,
        // yet the test expects it second, so the list has to order by date.
        add("2024-04-20", "X", "다라상사", u("다른 종류"), existing);
        add("2024-04-01", "B", "가나상사", u("다음달"), existing);
    }
    void add(const char *date, const char *kind, const char *nick, const QString &title, const QString &file)
    {
        // Sender, recipients and customer number are the same in every row; customers differ by
        // nickname, the value the grouping tests rely on.
        db::exec(db(),
                 QStringLiteral("insert into sendmail (send_date, send_kind, send_remail, send_title, send_mail, "
                                "send_file, send_cuno, send_cucode, send_cunick) values (:d, :k, 'a@x;b@y', :t, "
                                "'boss@mail.test', :f, 1, 'C1', :n)"),
                 {{QStringLiteral("d"), QDate::fromString(QString::fromLatin1(date), Qt::ISODate)},
                  {QStringLiteral("k"), QString::fromLatin1(kind)},
                  {QStringLiteral("t"), title},
                  {QStringLiteral("f"), file},
                  {QStringLiteral("n"), u(nick)}});
    }
    // The date passed in stands for today and fixes the initial period: 20 March gives 1 to 20
    // March. The caller owns the form, and as a local of the test it goes before the fixture's
    // database and folder.
    std::unique_ptr<TMailList_f> open(const QDate &nowdate = QDate(2024, 3, 20))
    {
        auto form = std::make_unique<TMailList_f>(dm, folder, nowdate);
        form->resize(1100, 560);
        form->show();
        return form;
    }
    // Fills in the two dates without searching; the caller still has to run the view action or
    // click its button.
    void period(TMailList_f &form, const char *start, const char *end)
    {
        form.startdate->setDate(QDate::fromString(QString::fromLatin1(start), Qt::ISODate));
        form.enddate->setDate(QDate::fromString(QString::fromLatin1(end), Qt::ISODate));
    }
    // Uses the displayed text and not the stored value, so the kind letters are checked as the
    // words a user sees.
    static QStringList column(const TMailList_f &form, const char *field)
    {
        QStringList out;
        const grid::GridModel &m = form.cxGrid1TV1->model();
        for (int r : form.cxGrid1TV1->filteredRecords())
            out << m.displayText(r, m.columnIndex(QString::fromLatin1(field)));
        return out;
    }
    // The group rows shown: "level:value:open".
    static QStringList groups(const TMailList_f &form)
    {
        QStringList out;
        // Data rows are skipped, and a collapsed group still counts as a row. "0:2024-03-01:1" is
        // an open outer group, "1:한빛상사:0" a closed group inside it.
        for (const grid::DisplayedRow &r : form.cxGrid1TV1->displayedRows())
            if (r.kind == grid::RowKind::Group)
                out << QStringLiteral("%1:%2:%3").arg(r.level).arg(r.groupValue.toString()).arg(r.expanded ? 1 : 0);
        return out;
    }

    QString existing;
};

TEST_F(MailList, ViewListsThePeriodWithBothEndsAndTheKindWords)
{
    auto form = open();
    EXPECT_EQ(form->windowTitle(), u("보낸 메일리스트"));
    EXPECT_EQ(form->startdate->date(), QDate(2024, 3, 1));
    EXPECT_EQ(form->enddate->date(), QDate(2024, 3, 20));
    EXPECT_EQ(form->cxGrid1TV1->recordCount(), 0) << "empty until 조회";

    period(*form, "2024-03-01", "2024-03-31");
    form->btn_view->click();
    EXPECT_EQ(column(*form, "Date"), (QStringList{"2024-03-01", "2024-03-15", "2024-03-15", "2024-03-31"}));
    EXPECT_EQ(column(*form, "Kind"), (QStringList{u("거래명세서"), u("견적서"), u("거래명세서"), u("발주서")}));
    EXPECT_EQ(form->cxGrid1TV1->footerText(QStringLiteral("Title")), QStringLiteral("Count=4"));

    // Changing the edits and triggering the action must give the same kind of search as the button
    // did above.
    period(*form, "2024-04-01", "2024-04-30");
    form->ac_view->trigger();
    EXPECT_EQ(column(*form, "Kind"), (QStringList{u("거래명세서"), QString()})) << "an unknown letter shows empty";

    // A period without mails must clear the two April rows, not leave the earlier result standing.
    period(*form, "2024-05-01", "2024-05-31");
    form->ac_view->trigger();
    EXPECT_EQ(form->cxGrid1TV1->recordCount(), 0);
}

TEST_F(MailList, ApplyingAPeriodInTheDateFrameDoesNotSearch)
{
    auto form = open();
    // The date frame works out months from its own idea of today, so that is fixed as well. Last
    // month is then February 2024, a leap month ending on the 29th.
    form->publicDate1_f1->setToday([] { return QDate(2024, 3, 20); });
    form->btn_date->click();
    EXPECT_TRUE(form->publicDate1_f1->isVisible());
    form->publicDate1_f1->LastMonthBtn->click();
    EXPECT_EQ(form->startdate->date(), QDate(2024, 2, 1));
    EXPECT_EQ(form->enddate->date(), QDate(2024, 2, 29));
    // The form's dates have changed but the grid must still be empty; the search below then finds
    // the mail of 29 February, on the period's last day.
    EXPECT_EQ(form->cxGrid1TV1->recordCount(), 0);
    form->btn_view->click();
    EXPECT_EQ(column(*form, "Title"), QStringList{u("2월 거래장")});
}

TEST_F(MailList, SubtotalsOpenTheOuterGroupsAndCollapseTheInnerOnes)
{
    auto form = open();
    period(*form, "2024-03-01", "2024-03-31");
    form->ac_view->trigger();

    form->ac_GroupMonthCustomer->trigger();
    EXPECT_EQ(form->cxGrid1TV1->grouping(), (QStringList{"Date", "Nick"}));
    // Three dates at level 0, all open, and four closed customer groups under them: 15 March has
    // two customers, the other dates one each.
    EXPECT_EQ(groups(*form), (QStringList{u("0:2024-03-01:1"), u("1:한빛상사:0"), u("0:2024-03-15:1"),
                                          u("1:가나상사:0"), u("1:한빛상사:0"), u("0:2024-03-31:1"),
                                          u("1:한빛상사:0")}));

    form->ac_GroupCustomer->trigger();
    EXPECT_EQ(form->cxGrid1TV1->grouping(), QStringList{"Nick"});
    // With a single level the group is also the innermost, so it stays closed.
    EXPECT_EQ(groups(*form), (QStringList{u("0:가나상사:0"), u("0:한빛상사:0")}));

    form->ac_GroupCustomerMonth->trigger();
    EXPECT_EQ(form->cxGrid1TV1->grouping(), (QStringList{"Nick", "Date"}));
    EXPECT_EQ(groups(*form).first(), u("0:가나상사:1"));

    form->ac_GridExpand->trigger();
    // In these strings only the closing flag can produce ":0": the level has no colon before it
    // and the dates begin with 20.
    EXPECT_FALSE(groups(*form).join(QLatin1Char(',')).contains(QLatin1String(":0")));

    // Dragging a column into the group-by box follows the same rule.
    form->ac_Groupempty->trigger();
    EXPECT_TRUE(groups(*form).isEmpty());
    form->cxGrid1TV1->insertGrouping(QStringLiteral("Date"));
    EXPECT_EQ(groups(*form), (QStringList{"0:2024-03-01:0", "0:2024-03-15:0", "0:2024-03-31:0"}));

    // Groups again by date and customer, so the picture shows open outer groups with closed ones
    // inside.
    form->ac_GroupMonthCustomer->trigger();
    EXPECT_TRUE(form->grab().save(screenshotPath("mail_list.png")));
}

TEST_F(MailList, TheLayoutIsSavedToMailListIniAndRemoved)
{
    // The two blocks below each open their own form. The first is destroyed before the second
    // starts, so the layout can reach the second through the file.
    const QString file = folder.filePath(QStringLiteral("TableConf/MailList.ini"));
    {
        auto form = open();
        EXPECT_TRUE(form->rdo_simple->isChecked());
        EXPECT_TRUE(form->cxGrid1TV1->isColumnVisible(QStringLiteral("Saddrass"))) << "기본 shows the sender too";
        EXPECT_EQ(form->btn_usergrid->text(), u("저장"));
        // A visible change to recognise the layout by: the second form must start with this column
        // hidden.
        form->cxGrid1TV1->setColumnVisible(QStringLiteral("Code"), false);
        BoxAnswerer yes(QMessageBox::Yes);
        // The button follows the state: it saves while no user layout exists, and its text changes
        // to removal once one does.
        form->btn_usergrid->click();
        EXPECT_EQ(yes.texts(), QStringList{u("변경한 사용자 형식을 저장하겠습니까?")});
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(form->rdo_user->isChecked());
        EXPECT_EQ(form->btn_usergrid->text(), u("제거"));
    }
    {
        auto form = open();
        EXPECT_TRUE(form->rdo_user->isChecked()) << "the saved layout is in force on opening";
        EXPECT_FALSE(form->cxGrid1TV1->isColumnVisible(QStringLiteral("Code")));
        BoxAnswerer yes(QMessageBox::Yes);
        // Removing must do more than delete the file: the open grid returns to the basic layout at
        // once, with the hidden column back.
        form->ac_SettingOriginal->trigger();
        EXPECT_EQ(yes.texts(), QStringList{u("등록된 사용자 형식을 제거하겠습니까?")});
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(form->rdo_simple->isChecked());
        EXPECT_TRUE(form->cxGrid1TV1->isColumnVisible(QStringLiteral("Code")));
        EXPECT_EQ(form->btn_usergrid->text(), u("저장"));
    }
}

TEST_F(MailList, FileOpenOpensTheRowsFileOrSaysItIsGone)
{
    auto form = open();
    // A one-day period leaves exactly two mails. Their order is asserted before the clicks,
    // because row 0 must be the missing file and row 1 the existing one.
    period(*form, "2024-03-15", "2024-03-15");
    form->ac_view->trigger();
    ASSERT_EQ(column(*form, "Title"), (QStringList{u("견적"), u("명세서")}));
    QTreeView *view = form->cxGrid1TV1->view();
    const auto clickOpen = [&](int row) {
        // The tree view numbers its columns differently from the grid, so the grid's index is
        // converted before the cell is looked up.
        const int col = grid::GridViewModel::viewColumn(form->cxGrid1TV1->columnIndex(QStringLiteral("btn_FileOpen")));
        const QModelIndex i = view->model()->index(row, col);
        // The click goes to the cell's position on screen, so the cell has to be scrolled into
        // view before its rectangle is read.
        view->scrollTo(i);
        // A new answerer for each click keeps the message of the first row out of the result of
        // the second.
        BoxAnswerer boxes;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
        QApplication::processEvents();
        return boxes.texts();
    };
    EXPECT_EQ(clickOpen(0), QStringList{app::kMailFileMissing}) << "the file was moved after sending";
    // The missing file must be noticed before the opener is called, not reported after a failed
    // attempt.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(clickOpen(1).isEmpty());
    // Exactly one recorded URL proves that the second click opened its own row's file and that the
    // first added nothing.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(existing)});
}

TEST_F(MailList, TheMenuKeepsOneTab)
{
    // Windows are registered before the main form is built and the menu is run, so that the entry
    // can find the class it opens.
    app::registerProgramWindows();
    app::registerMailWindows();
    app::Tmain_f main(dm, folder);
    main.show();
    for (int i = 0; i < 3; ++i)
        main.menu->run(QStringLiteral("N49"));
    // Three runs must end in one window. The count is asserted because front() below needs a list
    // that isn't empty.
    ASSERT_EQ(main.mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(qobject_cast<TMailList_f *>(main.mdiArea()->subWindowList().front()->widget()));
    // The registration isn't tied to the main form's lifetime, so the entry is taken out again for
    // the tests that follow.
    app::unregisterWindow(QStringLiteral("TMailList_f"));
}

} // namespace
