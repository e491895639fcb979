// The mail window's stored password on two computers of one business: each computer has its
// own program folder, both open one database.
#include "mail/mailsend.h"
#include "mail/mailfixture.h"

#include "app/settings.h"
#include "support/boxanswerer.h"

#include <QLineEdit>
#include <QSpinBox>

#include <memory>

using namespace kovantu;
using namespace kovantu::test;
using app::TMailSend_f;

namespace {

class TwoComputers : public MailFixture {
protected:
    void SetUp() override
    {
        MailFixture::SetUp();
        ASSERT_TRUE(folderB.ensure());
        dmB.FDConnection1.open(t.settings());
    }

    // The mail window of a computer, opened as a print window opens it; its boxes are answered.
    std::unique_ptr<TMailSend_f> open(app::Tdbmdl_f &on, const app::ProgramFolder &folderOf, QStringList *said)
    {
        on.InfoSetting();
        BoxAnswerer boxes;
        auto form = std::make_unique<TMailSend_f>(on, folderOf);
        form->show();
        QApplication::processEvents();
        if (said)
            *said = boxes.texts();
        return form;
    }
    QStringList save(TMailSend_f &form, const QString &password)
    {
        form.edt_SmtpAddress->setText(QStringLiteral("boss@mail.test"));
        form.edt_SmtpServer->setText(QStringLiteral("smtp.mail.test"));
        form.edt_SmtpPort->setValue(465);
        form.edt_SmtpId->setText(QStringLiteral("boss"));
        form.edt_SmtpPw->setText(password);
        BoxAnswerer boxes;
        form.ac_settingsave->trigger();
        return boxes.texts();
    }
    QString stored() { return db::scalarText(db(), QStringLiteral("select my_smtppw from myinfo")); }

    QTemporaryDir homeB;
    app::ProgramFolder folderB{homeB.path()};
    app::Tdbmdl_f dmB;
};

TEST_F(TwoComputers, APasswordSavedOnOneComputerOpensOnTheOtherAndBackAgain)
{
    QStringList said;
    auto onA = open(dm, folder, &said);
    EXPECT_EQ(save(*onA, u("비번-A 1")), QStringList{app::kMailSettingsSaved});
    EXPECT_FALSE(stored().contains(u("비번"))) << "stored protected";

    auto onB = open(dmB, folderB, &said);
    EXPECT_EQ(onB->edt_SmtpPw->text(), u("비번-A 1"));
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();

    // B saving its own leaves A able to read it.
    EXPECT_EQ(save(*onB, u("비번-B 2")), QStringList{app::kMailSettingsSaved});
    auto againOnA = open(dm, folder, &said);
    EXPECT_EQ(againOnA->edt_SmtpPw->text(), u("비번-B 2"));
    EXPECT_TRUE(said.isEmpty());
    for (const app::ProgramFolder *f : {&folder, &folderB})
        EXPECT_FALSE(QFileInfo::exists(f->filePath(QStringLiteral("kovantu.key"))))
            << "no key of one computer's own";
}

TEST_F(TwoComputers, AComputerThatCannotOpenTheStoredPasswordSaysSoInKorean)
{
    QStringList said;
    auto onA = open(dm, folder, &said);
    save(*onA, u("비번-A 1"));
    // A protected form that no key of this business opens (another business's, or damaged).
    QString foreign = stored();
    const qsizetype at = foreign.size() - 3;
    foreign[at] = foreign.at(at) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    db::exec(db(), QStringLiteral("update myinfo set my_smtppw = :f"), {{QStringLiteral("f"), foreign}});

    auto onB = open(dmB, folderB, &said);
    EXPECT_EQ(onB->edt_SmtpPw->text(), QString());
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(u("읽을 수 없습니다"))) << said[0].toStdString();
}

} // namespace
