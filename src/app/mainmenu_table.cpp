// The items of the main menu, in menu order.
#include "app/mainmenu.h"

namespace kovantu::app {
namespace {

using Tags = QList<QPair<QString, QString>>;

// Builds one table entry; the other helpers apart from sep() go through it. Name, window and page
// pass through fromLatin1(), so they have to be plain ASCII, while Korean captions arrive as
// finished QStrings in path. A call may stop early, but one that needs page has to fill window,
// rights and tags first. hidden has no argument and stays false unless the caller sets it on the
// result.
MenuItem item(MenuShape shape, const char *name, QStringList path, const char *window = "",
              QStringList rights = {}, Tags tags = {}, const char *page = "")
{
    MenuItem m;
    m.shape = shape;
    m.name = QString::fromLatin1(name);
    m.path = std::move(path);
    m.window = QString::fromLatin1(window);
    m.rights = std::move(rights);
    m.tags = std::move(tags);
    m.page = QString::fromLatin1(page);
    return m;
}
// Keeps the default shape, Separator, and sets just the path. There is no caption, so the whole
// path names submenus: sep({product}) is a line inside that submenu, sep() a line directly under
// the top entry.
MenuItem sep(QStringList submenus = {})
{
    MenuItem m;
    m.path = std::move(submenus);
    return m;
}
// Takes exactly one right and makes a one-entry list of it. An MDI item without a right has to
// call item() itself, as N49 does.
MenuItem mdi(const char *name, QStringList path, const char *window, const char *right)
{
    return item(MenuShape::Mdi, name, std::move(path), window, {QString::fromLatin1(right)});
}
// With no rights given, the list can refuse nobody, as for MExit and MEmployeeMyPermission. Tags
// can only be passed after a rights list.
MenuItem modal(const char *name, QStringList path, const char *window, QStringList rights = {}, Tags tags = {})
{
    return item(MenuShape::Modal, name, std::move(path), window, std::move(rights), std::move(tags));
}
// Leaves rights empty because the Admin shape itself brings the administrator test. Turning such
// an item into modal() would drop that test unless a right is added.
MenuItem admin(const char *name, QStringList path, const char *window)
{
    return item(MenuShape::Admin, name, std::move(path), window);
}
// Fixes the right to da_tax, so a caller gives just the service page code. Window and tags are
// filled in only to reach the last argument.
MenuItem smilePage(const char *name, QStringList path, const char *page)
{
    return item(MenuShape::SmileEdiPage, name, std::move(path), "", {QStringLiteral("da_tax")}, {}, page);
}
// page is a key into User.ini, not an address, so a target can change without touching this table.
// Without rights the item opens for any user, as those under MTopOrder do.
MenuItem web(const char *name, QStringList path, const char *page, QStringList rights = {})
{
    return item(MenuShape::WebPage, name, std::move(path), "", std::move(rights), {}, page);
}

// These constants keep a submenu's spelling identical in the paths that use them. They are built
// during static initialisation, so menuTable() must not be called from another source file's
// static initialiser, which could run before they exist.
const QString kETax = QStringLiteral("전자 세금계산서 연동");
const QString kHiworks = QStringLiteral("Hiworks");
const QString kSmile = QStringLiteral("SmileEDI");
const QString kCharge = QStringLiteral("[SmileEDI] 세금계산서 과금");
// Shared by the four items that start a new document from the menu: MHiworks4, MHiworks5, N12 and
// SmileEDI1.
const Tags kNewEdoc{{QStringLiteral("EdocFormMode"), QStringLiteral("ins")}, {QStringLiteral("EdocCaller"), QStringLiteral("main")}};
// The order counts: a refusal of da_tax ends the handler before da_tax_i is tested. An item with
// this list needs both rights.
const QStringList kTaxIssue{QStringLiteral("da_tax"), QStringLiteral("da_tax_i")};
const QStringList kTax{QStringLiteral("da_tax")};

// Most report items differ only in five strings, so a loop turns a plain table into MDI items.
// Those that need a deeper path or no right are appended by hand afterwards. The order of rows and
// appends is the menu order.
std::vector<MenuItem> reportItems()
{
    // All five fields have the same type, so two swapped strings in a row still compile and give a
    // wrong item. A null caption marks a separator, whose name, window and right are null too and
    // are not read.
    struct R {
        const char *submenu, *caption, *name, *window, *right;
    };
    // The first row becomes an MDI item named MDailyTrialBalance with the path {"일별 보고", "업무일보"},
    // one submenu below the report entry, opening TDailyTrialBalance_f under the right
    // da_rptdaily. Names need not follow the window class: N17 opens TReportEmployee8_f.
    static const R rows[] = {
        {"일별 보고", "업무일보", "MDailyTrialBalance", "TDailyTrialBalance_f", "da_rptdaily"},
        {"일별 보고", "업무집계", "MReportCommon14", "TReportCommon14_f", "da_rptdaily"},
        {"일별 보고", nullptr, nullptr, nullptr, nullptr},
        {"일별 보고", "일자별 거래액 집계", "MReportCommon7", "TReportCommon7_f", "da_rptdaily"},
        {"일별 보고", "일자별 입출금 집계", "MReportCommon9", "TReportCommon9_f", "da_rptdaily"},
        {"월별 보고", "월별 거래처 거래 집계", "MReportCustomer2", "TReportCustomer2_f", "da_rptmonth"},
        {"월별 보고", "월별 품목 거래 집계", "MReportProduct13", "TReportProduct13_f", "da_rptmonth"},
        {"월별 보고", nullptr, nullptr, nullptr, nullptr},
        {"월별 보고", "거래처 월별 품목 거래 집계", "MReportCustomer5", "TReportCustomer5_f", "da_rptmonth"},
        {"월별 보고", "품목 월별 거래처 거래 집계", "MReportProduct21", "TReportProduct21_f", "da_rptmonth"},
        {"거래 내역", "전체 입출고 거래 내역", "MReportProduct3", "TReportProduct3_f", "da_rpttransaction"},
        {"거래 내역", nullptr, nullptr, nullptr, nullptr},
        {"거래 내역", "매출 내역", "MReportCommon1", "TReportCommon1_f", "da_rpttransaction"},
        {"거래 내역", "매입 내역", "MReportCommon2", "TReportCommon2_f", "da_rpttransaction"},
        {"거래 내역", nullptr, nullptr, nullptr, nullptr},
        {"거래 내역", "반품 입고 내역", "MReportCommon10", "TReportCommon10_f", "da_rpttransaction"},
        {"거래 내역", "반품 출고 내역", "MReportCommon11", "TReportCommon11_f", "da_rpttransaction"},
        {"거래 내역", nullptr, nullptr, nullptr, nullptr},
        {"거래 내역", "수금 내역", "MReportCommon3", "TReportCommon3_f", "da_rpttransaction"},
        {"거래 내역", "지불 내역", "MReportCommon4", "TReportCommon4_f", "da_rpttransaction"},
        {"거래 내역", nullptr, nullptr, nullptr, nullptr},
        {"거래 내역", "수금 할인 내역", "MReportCommon12", "TReportCommon12_f", "da_rpttransaction"},
        {"거래 내역", "지불 할인 내역", "MReportCommon13", "TReportCommon13_f", "da_rpttransaction"},
        {"거래처", "거래처별 잔액", "MPresentBalance", "TPresentBalance_f", "da_rptcustomer"},
        {"거래처", "거래처 월별 잔액 변동 내역", "MReportCustomer4", "TReportCustomer4_f", "da_rptcustomer"},
        {"거래처", nullptr, nullptr, nullptr, nullptr},
        {"거래처", "거래처별 거래액 집계", "MReportCommon8", "TReportCommon8_f", "da_rptcustomer"},
        {"거래처", "거래처별 과세구분 거래액 집계", "MReportCustomer6", "TReportCustomer6_f", "da_rptcustomer"},
        {"거래처", "거래처별 장부구분 입출금 집계", "MReportCustomer7", "TReportCustomer7_f", "da_rptcustomer"},
        {"거래처", nullptr, nullptr, nullptr, nullptr},
        {"거래처", "거래처 품목별 입출고 내역", "MReportProduct12", "TReportProduct12_f", "da_rptcustomer"},
        {"거래처", "거래처 품목별 거래 구분 집계", "MReportCustomer3", "TReportCustomer3_f", "da_rptcustomer"},
        {"거래처", "거래처 품목별 거래 집계", "MReportCustomer1", "TReportCustomer1_f", "da_rptcustomer"},
        {"품목", "품목별 재고", "MPresentInventory", "TPresentInventory_f", "da_rptproduct"},
        {"품목", "품목별 예상 발주량", "MReportProduct8", "TReportProduct8_f", "da_rptproduct"},
        {"품목", "품목별 거래 상세", "MReportProduct6", "TReportProduct6_f", "da_rptproduct"},
        {"품목", "품목 재고 변동 내역", "MReportProduct7", "TReportProduct7_f", "da_rptproduct"},
        {"품목", "품목 거래처별 재거래 내역", "MReportProduct22", "TReportProduct22_f", "da_rptproduct"},
        {"품목", nullptr, nullptr, nullptr, nullptr},
        {"품목", "분류별 거래 집계", "MReportProduct16", "TReportProduct16_f", "da_rptproduct"},
        {"품목", "품목별 거래 집계", "MReportProduct23", "TReportProduct23_f", "da_rptproduct"},
        {"품목", nullptr, nullptr, nullptr, nullptr},
        {"품목", "품목 일자별 입출고 내역", "MReportProduct18", "TReportProduct18_f", "da_rptproduct"},
        {"품목", "품목 일자별 거래 구분 집계 ", "MReportProduct19", "TReportProduct19_f", "da_rptproduct"},
        {"품목", "품목 일자별 거래 집계", "MReportProduct20", "TReportProduct20_f", "da_rptproduct"},
        {"품목", nullptr, nullptr, nullptr, nullptr},
        {"품목", "품목 거래처별 입출고 내역", "MReportProduct11", "TReportProduct11_f", "da_rptproduct"},
        {"품목", "품목 거래처별 거래 구분 집계 ", "MReportProduct14", "TReportProduct14_f", "da_rptproduct"},
        {"품목", "품목 거래처별 거래 집계", "MReportProduct1", "TReportProduct1_f", "da_rptproduct"},
        {"품목", nullptr, nullptr, nullptr, nullptr},
        {"품목", "품목 거래사원별 입출고 내역", "MReportEmployee5", "TReportEmployee5_f", "da_rptproduct"},
        {"품목", "품목 거래사원별 거래 구분 집계 ", "MReportProduct15", "TReportProduct15_f", "da_rptproduct"},
        {"품목", "품목 거래사원별 거래 집계", "MReportEmployee4", "TReportEmployee4_f", "da_rptproduct"},
        {"사원", "담당사원별 잔액", "N17", "TReportEmployee8_f", "da_rptemployee"},
        {"사원", "담당사원 장부별 입출금 내역", "MReportEmployee6", "TReportEmployee6_f", "da_rptemployee"},
        {"사원", nullptr, nullptr, nullptr, nullptr},
        {"사원", "거래사원별 거래액 집계", "MReportEmployee7", "TReportEmployee7_f", "da_rptemployee"},
        {"사원", "거래사원별 과세구분 거래액 집계", "MReportEmployee9", "TReportEmployee9_f", "da_rptemployee"},
        {"사원", "거래사원별 장부구분 입출금 집계", "N38", "TReportEmployee10_f", "da_rptemployee"},
        {"사원", nullptr, nullptr, nullptr, nullptr},
        {"사원", "담당사원 품목별 입출고 내역", "MReportEmployee3", "TReportEmployee3_f", "da_rptemployee"},
        {"사원", "담당사원 품목별 거래 구분 집계", "MReportEmployee1", "TReportEmployee1_f", "da_rptemployee"},
        {"사원", "담당사원 품목별 거래 집계", "MReportEmployee2", "TReportEmployee2_f", "da_rptemployee"},
        {"장부", "장부별 잔액", "MBooksBalance", "TBooksBalance_f", "da_rptbooks"},
        {"금전출납", "전체 입출금 내역", "N50", "TReportCommon20_f", "da_rptaccount"},
        {"금전출납", "항목 장부별 입출금 내역", "MReportCommon15", "TReportCommon15_f", "da_rptaccount"},
        {"금전출납", nullptr, nullptr, nullptr, nullptr},
        {"금전출납", "항목별 입출금 내역", "MReportCommon5", "TReportCommon5_f", "da_rptaccount"},
        {"금전출납", "항목별 입출금 집계", "MReportCommon16", "TReportCommon16_f", "da_rptaccount"},
        {"이익", "매출 이익", "MReportCommon6", "TReportCommon6_f", "da_rptprofit"},
        {"이익", nullptr, nullptr, nullptr, nullptr},
        {"이익", "거래처별 매출 이익", "MReportCommon17", "TReportCommon17_f", "da_rptprofit"},
        {"이익", "품목별 매출 이익", "MReportCommon18", "TReportCommon18_f", "da_rptprofit"},
        {"이익", "거래사원별 매출 이익", "N39", "TReportCommon19_f", "da_rptprofit"},
        {"최근 단가", "품목 거래처별 최근 단가", "MReportProduct9", "TReportProduct9_f", "da_rptrecentprice"},
        {"최근 단가", "거래처 품목별 최근 단가", "MReportProduct10", "TReportProduct10_f", "da_rptrecentprice"},
        {"단가 변동 내역", "품목 단가 변동 내역", "MReportProduct17", "TReportProduct17_f", "da_rptpfluctuation"},
        {"단가 변동 내역", nullptr, nullptr, nullptr, nullptr},
        {"단가 변동 내역", "품목 거래처별 단가 변동 내역", "MReportProduct4", "TReportProduct4_f", "da_rptpfluctuation"},
        {"단가 변동 내역", "거래처 품목별 단가 변동 내역", "MReportProduct5", "TReportProduct5_f", "da_rptpfluctuation"},
    };
    std::vector<MenuItem> items;
    for (const R &r : rows) {
        // The captions are UTF-8 bytes. fromLatin1() would make a character of each byte, so the
        // three bytes of 품 would show as three wrong characters.
        const QString submenu = QString::fromUtf8(r.submenu);
        // Separator rows have to be caught before name, window and right are used. A row of "거래처"
        // followed by nulls gives sep({"거래처"}), a line within that submenu.
        if (!r.caption)
            items.push_back(sep({submenu}));
        else
            items.push_back(mdi(r.name, {submenu, QString::fromUtf8(r.caption)}, r.window, r.right));
    }
    // The next four items sit two submenus deep, for example [세금]계산서, then 세금계산서, then the item
    // 세금계산서 발급 현황. A row above has a single submenu field and cannot express that.
    const QString tax = QStringLiteral("[세금]계산서");
    items.push_back(mdi("MReportTax1", {tax, QStringLiteral("세금계산서"), QStringLiteral("세금계산서 발급 현황")},
                        "TReportTax1_f", "da_rpttax"));
    items.push_back(mdi("MReportTax2", {tax, QStringLiteral("세금계산서"), QStringLiteral("세금계산서 합계표")},
                        "TReportTax2_f", "da_rpttax"));
    items.push_back(mdi("MReportTaxE1", {tax, QStringLiteral("계산서"), QStringLiteral("계산서 발행 현황")},
                        "TReportTaxE1_f", "da_rpttax"));
    items.push_back(mdi("MReportTaxE2", {tax, QStringLiteral("계산서"), QStringLiteral("계산서 합계표")},
                        "TReportTaxE2_f", "da_rpttax"));
    // The path is just the caption, so the item lies directly under the report entry. mdi() would
    // put an entry in rights; through item() the list stays empty and no right is tested.
    items.push_back(item(MenuShape::Mdi, "N49", {QStringLiteral("보낸 메일 리스트")}, "TMailList_f"));
    return items;
}

} // namespace

// Built on the first call and kept until the program ends. MainMenu stores pointers to the items,
// which stay valid because the const table never changes size afterwards. Returning a copy, or
// making the table editable, would break that.
const std::vector<MenuTop> &menuTable()
{
    static const std::vector<MenuTop> table = [] {
        std::vector<MenuTop> t;
        const QString product = QStringLiteral("품목 관리");
        const QString employee = QStringLiteral("사원 관리");
        // MEmployeeMyPermission has no right and opens for any user, unlike the administrator
        // items beside it. MMyInfo is one of three items that open TSetting_f; the
        // SettingTabSelector tag tells them apart: "my" here, "edi" in MEdiNothing, "ki" in
        // MSetting.
        t.push_back({QStringLiteral("MTopSetting"), QStringLiteral("기초관리"), {
            modal("MCustomer", {QStringLiteral("거래처 관리")}, "Tcustomer_f", {QStringLiteral("da_customer")}),
            modal("MProduct", {product, QStringLiteral("품목 관리")}, "TProduct_f", {QStringLiteral("da_product")}),
            modal("MProductGroup", {product, QStringLiteral("품목분류 관리")}, "TProductGroup_f", {QStringLiteral("da_product")}),
            sep({product}),
            modal("MAssignmentPrice", {product, QStringLiteral("전용단가 관리")}, "TAssignmentPrice_f", {QStringLiteral("da_product")}),
            admin("MEmployee", {employee, QStringLiteral("사원 관리")}, "TEmployee_f"),
            sep({employee}),
            admin("MEmployeeAuthorize", {employee, QStringLiteral("사원 권한 관리")}, "TEmployeeAuthorize_f"),
            modal("MEmployeeMyPermission", {employee, QStringLiteral("나의 프로그램 권한")}, "TEmployeeMyPermission_f"),
            modal("MBooks", {QStringLiteral("입출금 장부 관리")}, "TBooks_f", {QStringLiteral("da_books")}),
            modal("MAccountTitle", {QStringLiteral("입출금 항목 관리")}, "TAccountTitle_f", {QStringLiteral("da_accounttitle")}),
            modal("MMyInfo", {QStringLiteral("사업장 관리")}, "TSetting_f", {QStringLiteral("da_setting")},
                  {{QStringLiteral("SettingTabSelector"), QStringLiteral("my")}}),
            sep(),
            modal("MExit", {QStringLiteral("종료")}, "Tclose_f"),
        }});
        // Nesting comes from the path alone: {kETax, kHiworks, caption} lies two submenus down,
        // and the kCharge items three. A separator in there has to repeat the submenus, since a
        // bare sep() lands at the level of MTaxManagement. MHiworks4 and N12 open THiworks_f with
        // the same rights and tags, so only name and path distinguish them; MHiworks5 and
        // SmileEDI1 do the same with THiworksE_f. The HiworksPage, SmileEdiJoin and SmileEdiUpdate
        // items have no helper, so they pass kTax themselves.
        t.push_back({QStringLiteral("MTopManagement"), QStringLiteral("거래/작성"), {
            mdi("MDealManagement", {QStringLiteral("거래처별 거래장")}, "TDealManagement_f", "da_deal"),
            mdi("MPeriodManagement", {QStringLiteral("기간별 거래장")}, "TPeriodManagement_f", "da_deal"),
            sep(),
            mdi("MExpenseManagement", {QStringLiteral("입출금 장부")}, "TExpenseManagement_f", "da_acount"),
            sep(),
            mdi("MTaxManagement", {QStringLiteral("세금계산서")}, "TTaxManagement_f", "da_tax"),
            mdi("MTaxEManagement", {QStringLiteral("계산서")}, "TTaxEManagement_f", "da_tax"),
            web("MHiworks6", {kETax, kHiworks, QStringLiteral("[Hiworks] 가입방법 안내")}, "Use1_1", kTax),
            modal("MHiworks3", {kETax, kHiworks, QStringLiteral("[Hiworks] 회원 가입 및 서비스 신청")}, "Tauto_request_call_f", kTax),
            modal("MHiworks1", {kETax, kHiworks, QStringLiteral("[Hiworks] 연동 설정")}, "Thiworks_setting_f", kTax),
            sep({kETax, kHiworks}),
            modal("MHiworks4", {kETax, kHiworks, QStringLiteral("[hiworks] 세금계산서 발급")}, "THiworks_f", kTaxIssue, kNewEdoc),
            modal("MHiworks5", {kETax, kHiworks, QStringLiteral("[hiworks] 계산서 발급")}, "THiworksE_f", kTaxIssue, kNewEdoc),
            item(MenuShape::HiworksPage, "MHiworks2", {kETax, kHiworks, QStringLiteral("[Hiworks] 전자세금계산서 관리")}, "", kTax),
            web("N24", {kETax, kSmile, QStringLiteral("[SmileEDI] 가입 방법 안내")}, "Use1_1", kTax),
            item(MenuShape::SmileEdiJoin, "N42", {kETax, kSmile, QStringLiteral("[SmileEDI] 회원 가입")}, "", kTax),
            modal("N46", {kETax, kSmile, QStringLiteral("[SmileEDI] 사용 설정")}, "Tsmileedi_setting_f", kTax),
            sep({kETax, kSmile}),
            modal("N12", {kETax, kSmile, QStringLiteral("[SmileEDI] 세금계산서 발급")}, "THiworks_f", kTaxIssue, kNewEdoc),
            modal("SmileEDI1", {kETax, kSmile, QStringLiteral("[SmileEDI] 계산서 발급")}, "THiworksE_f", kTaxIssue, kNewEdoc),
            smilePage("N44", {kETax, kSmile, QStringLiteral("[SmileEDI] 이메일 재발급")}, "DTI_EMAIL_PUB"),
            sep({kETax, kSmile}),
            smilePage("memu_S_SEARCH", {kETax, kSmile, QStringLiteral("[SmileEDI] 매출 세금계산서 조회")}, "DTI_S_SEARCH"),
            smilePage("N20", {kETax, kSmile, QStringLiteral("[SmileEDI] 매입 세금계산서 조회")}, "DTI_R_SEARCH"),
            smilePage("N40", {kETax, kSmile, QStringLiteral("[SmileEDI] 세금계산서 합계표")}, "DTI_SUM_TAX"),
            sep({kETax, kSmile}),
            item(MenuShape::SmileEdiUpdate, "N22", {kETax, kSmile, QStringLiteral("[SmileEDI] 모듈 수동업데이트")}, "", kTax),
            smilePage("N30", {kETax, kSmile, kCharge, QStringLiteral("[SmileEDI] 과금 내역")}, "CHARGEDETAIL"),
            smilePage("N34", {kETax, kSmile, kCharge, QStringLiteral("[SmileEDI] 사용 요금 결제")}, "PAY"),
            smilePage("N35", {kETax, kSmile, kCharge, QStringLiteral("[SmileEDI] 결제 내역")}, "PAYDETAIL"),
            smilePage("N37", {kETax, kSmile, kCharge, QStringLiteral("[SmileEDI] 결제 방법 변경")}, "PAYINFO"),
            modal("MEdiNothing", {kETax, QStringLiteral("연동 설정")}, "TSetting_f", kTax,
                  {{QStringLiteral("SettingTabSelector"), QStringLiteral("edi")}}),
            sep(),
            mdi("MEstimateManagement", {QStringLiteral("견적서")}, "TEstimateManagement_f", "da_estimate"),
            mdi("MOrderManagement", {QStringLiteral("발주서")}, "TOrderManagement_f", "da_management"),
            sep(),
            mdi("MInventoryManagement", {QStringLiteral("재고 조정")}, "TInventoryManagement_f", "da_inventory"),
            mdi("MDeletedDealList", {QStringLiteral("휴지통(거래)")}, "TDeletedDealList_f", "da_deal"),
        }});
        t.push_back({QStringLiteral("MTopReport"), QStringLiteral("보고서"), reportItems()});
        // MBackup lists no right: its limit comes from the Backup shape, just as the admin() items
        // rely on theirs. Changing the shape of one of these items therefore changes who can use
        // it.
        t.push_back({QStringLiteral("MTopProgram"), QStringLiteral("P/G관리"), {
            modal("MSetting", {QStringLiteral("환경설정")}, "TSetting_f", {QStringLiteral("da_setting")},
                  {{QStringLiteral("SettingTabSelector"), QStringLiteral("ki")}}),
            admin("Mlog", {QStringLiteral("로그인 기록")}, "Tlog_list_f"),
            sep(),
            admin("MDataInitialize", {QStringLiteral("데이터 초기화")}, "TDataInitialize_f"),
            admin("MDataDelete", {QStringLiteral("데이터 삭제")}, "TDataDelete_f"),
            item(MenuShape::Backup, "MBackup", {QStringLiteral("데이터 백업")}, "Tback_f"),
            admin("N28", {QStringLiteral("과세 구분 변경")}, "TRecalcTax_f"),
        }});
        t.push_back({QStringLiteral("MTopOrder"), QStringLiteral("주문"), {
            web("MOrderInvoice", {QStringLiteral("거래명세서 양식지")}, "OrderInvoice"),
            web("MOrderTax", {QStringLiteral("세금계산서 양식지")}, "OrderTax"),
            web("MOrderTaxE", {QStringLiteral("계산서 양식지")}, "OrderTaxE"),
            sep(),
            web("MRemotReqst", {QStringLiteral("원격지원")}, "Support"),
        }});
        // Made ahead of the list because admin() cannot set hidden. The braces below copy the
        // item, so the flag has to be set before them; a later change to console would not reach
        // the table. Hiding does not lift the administrator test, which belongs to the shape.
        MenuItem console = admin("tax1", {QStringLiteral("tax")}, "TDllTest_f");
        console.hidden = true;
        t.push_back({QStringLiteral("MTopHelp"), QStringLiteral("도움말"), {
            item(MenuShape::RemoteLink, "MRemotLink", {QStringLiteral("원격 지원 연결")}, "TRemortControl_f"),
            sep(),
            web("MHelp", {QStringLiteral("Kovantu 도움말")}, "Use2_1_1"),
            web("MHompage", {QStringLiteral("Kovantu 홈페이지")}, "Home"),
            sep(),
            modal("MInfo", {QStringLiteral("Kovantu 정보")}, "Tinfo_f"),
            console,
        }});
        return t;
    }();
    return table;
}

} // namespace kovantu::app
