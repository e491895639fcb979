// The code a register proposes for a new record.
#include "app/codeproposal.h"
#include "platform/db/query.h"
#include "support/scenario.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

using namespace kovantu;

namespace {

TEST(CodeProposal, IncrementKeepsTheTailsWidth)
{
    const std::pair<const char *, const char *> cases[] = {
        {"0099", "0100"}, {"007", "008"}, {"99", "100"}, {"9", "10"}, {"000000", "000001"},
        {"2147483646", "2147483647"}, {"2147483647", ""}, {"12345678901", ""}, {"", ""}, {"1a", ""},
        {"00000000001", "00000000002"}, {"0000000002147483647", ""},
    };
    for (const auto &[tail, next] : cases)
        EXPECT_EQ(app::incrementTail(QString::fromLatin1(tail)), QString::fromLatin1(next)) << tail;
}

struct ProposalCase {
    const char *name;
    std::vector<const char *> codes; // the customer table
    std::optional<const char *> focused;
    bool fill;
    const char *expected;
};

void PrintTo(const ProposalCase &c, std::ostream *os) { *os << c.name; }

class Proposals : public ::testing::TestWithParam<ProposalCase> {};

TEST_P(Proposals, FollowTheUsersNumbering)
{
    test::TestDatabase t;
    for (const char *code : GetParam().codes)
        test::addCustomer(t.db(), QString::fromUtf8(code), 0);
    std::optional<QString> focused;
    if (GetParam().focused)
        focused = QString::fromUtf8(*GetParam().focused);
    EXPECT_EQ(app::NextFreeCode(t.db(), app::kCustomerCodes, focused, GetParam().fill),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, Proposals, ::testing::Values(
    ProposalCase{"empty", {}, std::nullopt, true, "000001"},
    ProposalCase{"no_digits_at_the_end", {"ABC", "ABC1"}, "ABC", true, "ABC1"},
    ProposalCase{"tail_grows", {"A99"}, "A99", true, "A100"},
    ProposalCase{"tail_grows_plain", {"A99"}, "A99", false, "A100"},
    ProposalCase{"fill_skips_taken", {"000123", "000124"}, "000123", true, "000125"},
    ProposalCase{"fill_from_the_middle", {"C010", "C011", "C050"}, "C010", true, "C012"},
    ProposalCase{"plain_above_the_last", {"C010", "C011", "C050"}, "C010", false, "C051"},
    ProposalCase{"text_order", {"A9", "A10"}, "A9", false, "A11"},
    ProposalCase{"empty_grid_starts_from_the_last_code", {"B001", "B002"}, std::nullopt, false, "B003"},
    ProposalCase{"non_numeric_remainder_is_stepped_over", {"A0003", "A0004", "AB1"}, "A0003", false, "A0005"},
    ProposalCase{"digits_only_ignores_lettered_codes", {"000007", "Z9"}, "000007", false, "000008"},
    ProposalCase{"percent_is_literal", {"%A1", "XA5", "%A2"}, "%A1", false, "%A3"},
    ProposalCase{"underscore_is_literal", {"_1", "x7"}, "_1", false, "_2"},
    ProposalCase{"leading_zeros_beyond_ten_digits", {"A00000000001"}, "A00000000001", true, "A00000000002"},
    ProposalCase{"too_large_for_a_number", {"A12345678901"}, "A12345678901", true, ""},
    // Customer codes differing in case are different codes.
    ProposalCase{"case_counts_for_customers", {"AB0", "ab1"}, "AB0", true, "AB1"}));

TEST(CodeProposal, AnEmptyTableOfAnotherRegisterUsesItsOwnWidth)
{
    test::TestDatabase t;
    EXPECT_EQ(app::NextFreeCode(t.db(), app::kProductGroupCodes, std::nullopt, true), QStringLiteral("0001"));
    EXPECT_EQ(app::NextFreeCode(t.db(), app::kBookCodes, std::nullopt, false), QStringLiteral("0001"));
    EXPECT_EQ(app::NextFreeCode(t.db(), app::kEmployeeCodes, std::nullopt, true), QStringLiteral("000001"));
    // The built-in rows of the title register are its codes: one above the last.
    EXPECT_EQ(app::NextFreeCode(t.db(), app::kAccountTitleCodes, std::nullopt, false), QStringLiteral("0005"));
}

// The money books and the titles: same numbering, but letter case does not tell codes apart.
struct RegisterProposalCase {
    const char *name;
    const app::CodeTable *table;
    std::vector<const char *> codes; // the whole table
    std::optional<const char *> focused;
    bool fill;
    const char *expected;
};

void PrintTo(const RegisterProposalCase &c, std::ostream *os) { *os << c.name; }

class BookAndTitleProposals : public ::testing::TestWithParam<RegisterProposalCase> {};

TEST_P(BookAndTitleProposals, IgnoreLetterCase)
{
    test::TestDatabase t;
    const RegisterProposalCase &c = GetParam();
    // The title table starts with its built-in rows; each case states its whole table.
    db::execWrite(t.db(), QStringLiteral("delete from acount"));
    for (const char *code : c.codes) {
        if (c.table == &app::kBookCodes)
            test::addBook(t.db(), QString::fromUtf8(code), 0);
        else
            db::execWrite(t.db(), QStringLiteral("insert into acount (ac_code, ac_gwamok) values (:c, '항목')"),
                          {{QStringLiteral("c"), QString::fromUtf8(code)}});
    }
    std::optional<QString> focused;
    if (c.focused)
        focused = QString::fromUtf8(*c.focused);
    EXPECT_EQ(app::NextFreeCode(t.db(), *c.table, focused, c.fill), QString::fromUtf8(c.expected));
}

const app::CodeTable *const books = &app::kBookCodes;
const app::CodeTable *const titles = &app::kAccountTitleCodes;

INSTANTIATE_TEST_SUITE_P(Cases, BookAndTitleProposals, ::testing::Values(
    RegisterProposalCase{"empty_books", books, {}, std::nullopt, true, "0001"},
    RegisterProposalCase{"empty_titles", titles, {}, std::nullopt, true, "000001"},
    RegisterProposalCase{"built_in_titles_only", titles, {"0001", "0002", "0003", "0004"}, "0004", true, "0005"},
    RegisterProposalCase{"no_digits", books, {"현금", "현금1"}, "현금", true, "현금1"},
    RegisterProposalCase{"fill_gap", books, {"B0007", "B0008", "B0010"}, "B0007", true, "B0009"},
    RegisterProposalCase{"above_the_last", books, {"B0007", "B0008", "B0010"}, "B0007", false, "B0011"},
    RegisterProposalCase{"text_order", titles, {"A9", "A10"}, "A9", false, "A11"},
    RegisterProposalCase{"width_kept", books, {"0099"}, "0099", false, "0100"},
    RegisterProposalCase{"digit_grows", books, {"99"}, "99", false, "100"},
    RegisterProposalCase{"digits_only_candidates", books, {"12", "B12"}, "12", false, "13"},
    RegisterProposalCase{"lower_case_taken", books, {"AB0", "ab1"}, "AB0", true, "AB2"},
    RegisterProposalCase{"lower_case_prefix_found", titles, {"x1", "X2", "x5"}, "X2", false, "X6"},
    RegisterProposalCase{"lower_case_blocks_the_step", books, {"AB0", "ab1"}, "AB0", false, "AB2"}));

} // namespace
