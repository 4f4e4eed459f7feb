// The calculator as a person uses it: the menu command opens it, an
// expression typed and Enter (Compute) shows the value in the same field.
#include "dialog_app_fixture.h"

#include "ui/dialogs/calculator_dlg.h"

#include <ostream>
#include <string>

namespace {

[[maybe_unused]] const bool g_qt = test_support::RegisterQtEnvironment();

constexpr WORD kCalculator = 10427;

class CalculatorTest : public DialogAppTest {
protected:
    void TearDown() override
    {
        if (CCalculatorDlg* open = GetOpenCalculator())
            open->DestroyWindow();
        QApplication::processEvents();
        DialogAppTest::TearDown();
    }
    CCalculatorDlg& Open()
    {
        Command(kCalculator);
        CCalculatorDlg* calculator = GetOpenCalculator();
        EXPECT_NE(calculator, nullptr);
        return *calculator;
    }
    // Types into the field and presses Enter there.
    std::string Compute(CCalculatorDlg& calculator, const char* text)
    {
        TypeInto(calculator, CCalculatorDlg::IDC_VALUE, text);
        test_support::UserKey(EditOf(calculator, CCalculatorDlg::IDC_VALUE), Qt::Key_Return);
        QApplication::processEvents();
        return TextOf(calculator, CCalculatorDlg::IDC_VALUE);
    }
};

struct Sum {
    const char* name;
    const char* typed;
    const char* shown;
};
void PrintTo(const Sum& c, std::ostream* os)
{
    *os << c.name;
}

class CalculatorSums : public CalculatorTest, public ::testing::WithParamInterface<Sum> { };

// The application's number precision is two decimals; zero and negative
// results are results like any other.
TEST_P(CalculatorSums, ComputeShowsTheValueWithTheProgramsDecimals)
{
    ASSERT_EQ(app->GetNumberPrecision(), 2);
    CCalculatorDlg& calculator = Open();
    EXPECT_TRUE(calculator.IsWindowVisible());
    EXPECT_EQ(Compute(calculator, GetParam().typed), GetParam().shown);
    EXPECT_TRUE(messages.requests().empty());
    EXPECT_EQ(GetOpenCalculator(), &calculator);
}

INSTANTIATE_TEST_SUITE_P(Sums, CalculatorSums,
    ::testing::Values(Sum { "Brackets", "2*(3+4)", "14.00" }, Sum { "Negative", "2-3", "-1.00" },
        Sum { "Zero", "5-5", "0.00" }, Sum { "FeetAndInches", "1'6\"", "1.50" },
        Sum { "LargestNegative", "-10000000000", "-10000000000.00" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalculatorTest, AResultOutOfRangeIsRefusedAndThePreviousValueComesBack)
{
    CCalculatorDlg& calculator = Open();
    EXPECT_EQ(Compute(calculator, "4/2"), "2.00");
    EXPECT_EQ(Compute(calculator, "2*10000000000"), "2.00");
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(std::string(messages.requests()[0].text.GetString()),
        "Please enter a number between -10000000000.000 and 10000000000.000");
}

// Close ends the calculator; the next one opens where it was left, and a
// second command only raises the one open.
TEST_F(CalculatorTest, OneAtATimeAndTheNextOpensWhereTheLastClosed)
{
    CCalculatorDlg& first = Open();
    Command(kCalculator);
    EXPECT_EQ(GetOpenCalculator(), &first);
    first.MoveWindow(120, 90, 300, 80);
    CRect before;
    first.GetWindowRect(&before);
    auto* close = dynamic_cast<CDialogControl*>(first.GetDlgItem(IDCANCEL));
    ASSERT_NE(close, nullptr);
    test_support::UserPressButton(close->GetControlWidget());
    QApplication::processEvents();
    EXPECT_EQ(GetOpenCalculator(), nullptr);

    CCalculatorDlg& second = Open();
    CRect after;
    second.GetWindowRect(&after);
    EXPECT_EQ(after.TopLeft(), before.TopLeft());
}

} // namespace
