// The masked editor: its settings, the standard mode's key scripts over a
// phone mask and a mask without literals in the value, pastes, display
// forms and validation; the expression modes' key scripts, forced
// characters and prefixes, the date masks, and random keys.
#include <QClipboard>
#include <QLineEdit>
#include <random>
#include <tuple>

#include "TextEditFixture.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlFormats.h"
#include "ui/editors/vlMaskEdit.h"

namespace {

const char* const kPhone = "!(999) 000-0000;1;_";
const char* const kPlain = "000-00;0;_";

String S(const char* AText) { return String::fromUtf8(AText); }

struct TChangeCounter {
    explicit TChangeCounter(TvlCustomEditProperties* AProperties)
    {
        AProperties->OnPropertiesChanged = TNotifyEvent(this, &TChangeCounter::changed);
    }
    void changed(TObject*) { ++Count; }
    int Count = 0;
};

}  // namespace

TEST(vlMaskEditProperties, SettingsAndTheirChangeReports)
{
    TvlMaskEditProperties p(nullptr);
    TChangeCounter changes(&p);
    EXPECT_TRUE(p.ValidateOnEnter());
    EXPECT_TRUE(p.CaseInsensitive());
    EXPECT_FALSE(p.IsMasked());

    p.SetEditMask(S(kPhone));
    EXPECT_EQ(changes.Count, 1);
    p.SetEditMask(S(kPhone));  // the same mask: stored, nothing reported
    EXPECT_EQ(changes.Count, 1);
    EXPECT_TRUE(p.IsMasked());
    EXPECT_EQ(p.GetDisplayFormatOptions(), 0u);
    EXPECT_FALSE(p.HasLookupData());

    // A masked editor keeps no length limit.
    p.SetMaxLength(5);
    EXPECT_EQ(p.MaxLength(), 0);

    // An upper-case editor compares without case whatever was asked.
    p.SetCharCase(ecUpperCase);
    p.SetCaseInsensitive(false);
    EXPECT_TRUE(p.CaseInsensitive());
    p.SetCharCase(ecNormal);
    p.SetCaseInsensitive(false);
    EXPECT_FALSE(p.CaseInsensitive());

    // A mask of blanks is no mask: lengths and lookup items work as in the
    // text editor.
    p.SetEditMask(S(" \t "));
    EXPECT_FALSE(p.IsMasked());
    EXPECT_EQ(p.GetEditMask(), String());
    p.SetMaxLength(5);
    EXPECT_EQ(p.MaxLength(), 5);
    EXPECT_TRUE(p.HasLookupData());
}

TEST(vlMaskEditProperties, AssignCopiesTheMaskSettings)
{
    TvlMaskEditProperties source(nullptr), target(nullptr);
    source.SetEditMask(S(kPlain));
    source.SetIgnoreMaskBlank(true);
    source.SetAlwaysShowBlanksAndLiterals(true);
    source.SetCaseInsensitive(false);
    TChangeCounter changes(&target);
    target.Assign(&source);
    EXPECT_EQ(target.GetEditMask(), S(kPlain));
    EXPECT_TRUE(target.IgnoreMaskBlank());
    EXPECT_TRUE(target.AlwaysShowBlanksAndLiterals());
    EXPECT_FALSE(target.CaseInsensitive());
    EXPECT_EQ(changes.Count, 1);  // one report for the whole copy
    // Plain text settings copy only the text part.
    TvlTextEditProperties text(nullptr);
    text.SetMaxLength(7);
    target.Assign(&text);
    EXPECT_EQ(target.GetEditMask(), S(kPlain));
}

TEST(vlMaskEditProperties, DisplayValuesFocusedAndUnfocused)
{
    TvlMaskEditProperties p(nullptr);
    p.SetEditMask(S(kPhone));
    struct TCase {
        const char* Value;
        bool Focused;
        bool AlwaysShow;
        const char* Shown;
    };
    const TCase cases[] = {
        {"5551234567", true, false, "(555) 123-4567"},
        {"5551234567", false, false, "(555) 123-4567"},
        {"555", true, false, "(___) ___-_555"},
        {"555", false, false, "(   )    - 555"},
        {"555", false, true, "(___) ___-_555"},
        {"", false, false, "(   )    -    "},
    };
    for (const TCase& c : cases) {
        p.SetAlwaysShowBlanksAndLiterals(c.AlwaysShow);
        Variant shown;
        p.PrepareDisplayValue(Variant(S(c.Value)), shown, c.Focused);
        EXPECT_EQ(VarToStr(shown), S(c.Shown)) << c.Value << " focused " << c.Focused;
    }
}

TEST(vlMaskEditProperties, ValidationWithoutAnEditor)
{
    TvlMaskEditProperties p(nullptr);
    p.SetEditMask(S(kPhone));
    auto check = [&p](const char* AText) {
        Variant value(S(AText));
        String errorText;
        bool error = false;
        p.ValidateDisplayValue(value, errorText, error, nullptr);
        return error ? errorText : String();
    };
    EXPECT_EQ(check("(555) 123-4567"), String());
    EXPECT_EQ(check("(___) 123-4567"), String());  // the 9s are optional
    EXPECT_EQ(check("(555) 123-45__"), S("The edit value is invalid"));
    EXPECT_EQ(check("(___) ___-____"), S("The edit value is invalid"));
    p.SetIgnoreMaskBlank(true);
    EXPECT_EQ(check("(___) ___-____"), String());
    EXPECT_EQ(check("(555) 123-45__"), S("The edit value is invalid"));
}

// ---- the editor ----------------------------------------------------------------

namespace {

struct TMaskEditFixture : TTextEditFixture {
    TMaskEditFixture()
    {
        AddvlMaskEditUnit(MaskUnits);
        MaskUnits.Initialize();
        SetMaskBeepProc([this] { ++Beeps; });
    }
    ~TMaskEditFixture() override
    {
        SetMaskBeepProc(nullptr);
        MaskUnits.Finalize();
    }

    TvlMaskEdit* MakeMaskEdit(const char* AMask, bool AFocus = true)
    {
        auto* edit = TvlCustomEdit::Create<TvlMaskEdit>(Form.get());
        edit->Properties()->SetEditMask(S(AMask));
        edit->SetParent(Form.get());
        edit->SetBounds(10, 40, 120, 21);
        edit->HandleNeeded();
        edit->OnAfterKeyDown = TKeyEvent(this, &TMaskEditFixture::afterKeyDown);
        if (AFocus)
            edit->SetFocus();
        QApplication::processEvents();
        return edit;
    }
    static QLineEdit* Line(TvlCustomMaskEdit* AEdit)
    {
        return static_cast<QLineEdit*>(AEdit->InnerEdit()->GetControl()->Widget());
    }
    static String Shown(TvlCustomMaskEdit* AEdit) { return Line(AEdit)->text(); }
    static void Caret(TvlCustomMaskEdit* AEdit, int APosition) { AEdit->SetSelStart(APosition); }
    void afterKeyDown(TObject*, uint16_t& Key, TShiftState) { AfterKeys.push_back(Key); }

    TStartupList MaskUnits;
    std::vector<uint16_t> AfterKeys;
    int Beeps = 0;
};

}  // namespace

TEST_F(TMaskEditFixture, RegisteredAsMaskEdit)
{
    TvlRegisteredClasses* registry = GetRegisteredEditProperties();
    const int index = registry->IndexOf(&TvlMaskEditProperties::StaticClassInfo());
    ASSERT_GE(index, 0);
    EXPECT_EQ(registry->RegistrationTexts(index), S("MaskEdit|Represents a generic masked edit control."));
    EXPECT_EQ(GetFilterEditsController()->FindHelper(&TvlMaskEditProperties::StaticClassInfo()),
              TvlFilterMaskEditHelper::Instance());
}

TEST_F(TMaskEditFixture, TypingOverwritesAndSkipsLiterals)
{
    TvlMaskEdit* edit = MakeMaskEdit(kPhone);
    QLineEdit* line = Line(edit);
    EXPECT_EQ(Shown(edit), S("(___) ___-____"));
    Type(line, QStringLiteral("555"));
    EXPECT_EQ(Shown(edit), S("(555) ___-____"));
    // Past the ") " literals to the next place, with the block on it.
    EXPECT_EQ(edit->SelStart(), 6);
    EXPECT_EQ(edit->SelLength(), 1);
    Type(line, QStringLiteral("1234567"));
    EXPECT_EQ(Shown(edit), S("(555) 123-4567"));
    EXPECT_EQ(VarToStr(edit->EditingValue()), S("(555) 123-4567"));
    // A refused character changes nothing and, without BeepOnError, is silent.
    Caret(edit, 7);
    Type(line, QStringLiteral("x"));
    EXPECT_EQ(Shown(edit), S("(555) 123-4567"));
    // Typing on a literal types at the next place.
    Caret(edit, 4);
    Type(line, QStringLiteral("9"));
    EXPECT_EQ(Shown(edit), S("(555) 923-4567"));
    EXPECT_EQ(Beeps, 0);
}

TEST_F(TMaskEditFixture, DeleteAndBackspaceBlankWithoutShortening)
{
    TvlMaskEdit* edit = MakeMaskEdit(kPhone);
    QLineEdit* line = Line(edit);
    Type(line, QStringLiteral("5551234567"));
    struct TStep {
        int Caret;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Shown;
        int SelStart;
    };
    const TStep steps[] = {
        {14, Qt::Key_Delete, Qt::ShiftModifier, "(555) 123-456_", 13},  // Shift+Delete alone is Backspace
        {10, Qt::Key_Backspace, Qt::NoModifier, "(555) 12_-456_", 8},  // over the "-" to the place before
        {2, Qt::Key_Delete, Qt::NoModifier, "(5_5) 12_-456_", 2},
        {12, Qt::Key_Delete, Qt::ShiftModifier, "(5_5) 12_-45__", 12},  // cuts the block under the caret
    };
    for (const TStep& s : steps) {
        Caret(edit, s.Caret);
        Key(line, s.Key, s.Modifiers);
        EXPECT_EQ(Shown(edit), S(s.Shown)) << s.Caret;
        EXPECT_EQ(edit->SelStart(), s.SelStart) << s.Caret;
    }
    // A selection blanks its places and keeps the literals.
    edit->SetSelection(3, 6);
    Key(line, Qt::Key_Delete);
    EXPECT_EQ(Shown(edit), S("(5__) ___-45__"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("6"));
}

TEST_F(TMaskEditFixture, CaretKeys)
{
    TvlMaskEdit* edit = MakeMaskEdit(kPhone);
    QLineEdit* line = Line(edit);
    Type(line, QStringLiteral("5551234567"));
    Key(line, Qt::Key_Home);
    EXPECT_EQ(edit->SelStart(), 1);  // the first place, past "("
    EXPECT_EQ(edit->SelLength(), 1);
    // Left at the first place stays, and tells the grid.
    AfterKeys.clear();
    Key(line, Qt::Key_Left);
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(AfterKeys, std::vector<uint16_t>{VK_LEFT});
    Caret(edit, 6);
    Key(line, Qt::Key_Left);  // over ") " to the last 9
    EXPECT_EQ(edit->SelStart(), 3);
    Key(line, Qt::Key_Right);
    EXPECT_EQ(edit->SelStart(), 6);
    Key(line, Qt::Key_End);
    EXPECT_EQ(edit->SelStart(), 14);
    AfterKeys.clear();
    Key(line, Qt::Key_Right);
    EXPECT_EQ(edit->SelStart(), 14);
    EXPECT_EQ(AfterKeys, std::vector<uint16_t>{VK_RIGHT});
    // Ctrl+Left and Ctrl+Right: the first place and the end.
    Caret(edit, 8);
    Key(line, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(edit->SelStart(), 1);
    Key(line, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(edit->SelStart(), 14);
    // Up and Down without a popup only tell.
    AfterKeys.clear();
    Key(line, Qt::Key_Up);
    EXPECT_EQ(AfterKeys, std::vector<uint16_t>{VK_UP});
}

TEST_F(TMaskEditFixture, PasteAndSelTextOverwriteTheirOwnLength)
{
    TvlMaskEdit* edit = MakeMaskEdit(kPhone);
    // The clipboard holds something else than what SelText writes: the
    // written text decides how much is overwritten.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    Caret(edit, 1);
    edit->SetSelText(S("123"));
    EXPECT_EQ(Shown(edit), S("(123) ___-____"));
    EXPECT_EQ(edit->SelStart(), 6);  // after the pasted places, past ") "
    // A paste overwrites as many places as the clipboard brings.
    QApplication::clipboard()->setText(QStringLiteral("456"));
    Caret(edit, 6);
    edit->PasteFromClipboard();
    EXPECT_EQ(Shown(edit), S("(123) 456-____"));
    EXPECT_EQ(edit->SelStart(), 10);  // past the "-"
    // The keyboard's paste takes the same way.
    QApplication::clipboard()->setText(QStringLiteral("7890"));
    Key(Line(edit), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Shown(edit), S("(123) 456-7890"));
    EXPECT_EQ(edit->SelStart(), 13);
}

TEST_F(TMaskEditFixture, MaskWithoutLiteralsInTheValue)
{
    TvlMaskEdit* edit = MakeMaskEdit(kPlain);
    QLineEdit* line = Line(edit);
    EXPECT_EQ(Shown(edit), S("___-__"));
    Type(line, QStringLiteral("12345"));
    EXPECT_EQ(Shown(edit), S("123-45"));
    EXPECT_EQ(VarToStr(edit->EditingValue()), S("12345"));
    Caret(edit, 4);
    Key(line, Qt::Key_Backspace);
    EXPECT_EQ(Shown(edit), S("12_-45"));
    EXPECT_EQ(VarToStr(edit->EditingValue()), S("12 45"));
}

TEST_F(TMaskEditFixture, UnfocusedEditorHidesItsBlanks)
{
    TvlMaskEdit* edit = MakeMaskEdit(kPhone, false);
    Unfocus();
    edit->SetEditValue(Variant(S("5551234")));
    EXPECT_EQ(Shown(edit), S("(   ) 555-1234"));
    edit->Properties()->SetAlwaysShowBlanksAndLiterals(true);
    EXPECT_EQ(Shown(edit), S("(___) 555-1234"));
    edit->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(Shown(edit), S("(___) 555-1234"));
}

TEST_F(TMaskEditFixture, AnIncompleteTextIsInvalid)
{
    TvlMaskEdit* edit = MakeMaskEdit(kPhone);
    Type(Line(edit), QStringLiteral("55512"));
    EXPECT_FALSE(edit->ValidateEdit(false));
    try {
        edit->ValidateEdit(true);
        FAIL() << "no error";
    } catch (const EvlEditValidationError& e) {
        EXPECT_EQ(e.Message(), S("The edit value is invalid"));
    }
    Caret(edit, 8);
    Type(Line(edit), QStringLiteral("34567"));
    EXPECT_TRUE(edit->ValidateEdit(false));
}

TEST_F(TMaskEditFixture, AValueSetBeforeTheWindowSurvives)
{
    auto* edit = TvlCustomEdit::Create<TvlMaskEdit>(Form.get());
    ASSERT_FALSE(edit->HandleAllocated());
    edit->SetEditValue(Variant(S("5551234567")));
    edit->Properties()->SetEditMask(S(kPhone));
    edit->Properties()->SetEchoMode(eemPassword);  // any later change of the settings
    edit->Properties()->SetEchoMode(eemNormal);
    EXPECT_EQ(VarToStr(edit->EditValue()), S("5551234567"));
    edit->SetParent(Form.get());
    edit->HandleNeeded();
    QApplication::processEvents();
    EXPECT_EQ(Shown(edit), S("(555) 123-4567"));
    // Without a value the blank mask goes in.
    auto* empty = TvlCustomEdit::Create<TvlMaskEdit>(Form.get());
    empty->Properties()->SetEditMask(S(kPhone));
    empty->Properties()->SetEchoMode(eemPassword);
    EXPECT_EQ(VarToStr(empty->EditValue()), S("(   )    -    "));
}

TEST_F(TMaskEditFixture, KindSwitchClearsTheMaskUnlessBothChangeTogether)
{
    TvlMaskEdit* edit = MakeMaskEdit(kPhone);
    TvlMaskEditProperties* p = edit->Properties();
    p->SetMaskKind(emkRegExpr);
    EXPECT_EQ(p->GetEditMask(), String());
    EXPECT_EQ(edit->MaskMode()->CompiledMask(), String());
    p->BeginUpdate();
    p->SetMaskKind(emkStandard);
    p->SetEditMask(S(kPlain));
    p->EndUpdate();
    EXPECT_EQ(p->GetEditMask(), S(kPlain));
    EXPECT_EQ(Shown(edit), S("___-__"));
    // The mode follows the editor's mask through every change.
    p->SetEditMask(String());
    EXPECT_FALSE(edit->IsMasked());
    Type(Line(edit), QStringLiteral("abc"));
    EXPECT_EQ(Shown(edit).right(3), S("abc"));
}

TEST_F(TMaskEditFixture, FilterHelper)
{
    const TvlFilterMaskEditHelper* helper = TvlFilterMaskEditHelper::Instance();
    auto ops = [](std::initializer_list<int> AOperators) {
        TvlFilterControlOperators result = 0;
        for (const int op : AOperators)
            result |= FilterControlOperatorBit(op);
        return result;
    };
    TvlMaskEditProperties source(nullptr);
    EXPECT_EQ(helper->SupportedOperators(&source, TvlStringValueType::Instance(), false),
              ops({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(helper->SupportedOperators(&source, TvlIntegerValueType::Instance(), false),
              ops({1, 2, 3, 4, 5, 6, 9, 10}));
    source.SetEditMask(S(kPlain));
    // No pattern comparisons over a masked text.
    EXPECT_EQ(helper->SupportedOperators(&source, TvlStringValueType::Instance(), true),
              ops({1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14}));
    TvlMaskEditProperties target(nullptr);
    source.SetMaskKind(emkRegExpr);
    helper->InitializeProperties(&target, &source, false);
    EXPECT_EQ(target.MaskKind(), emkRegExprEx);  // the filter editor inserts forced characters
    EXPECT_FALSE(target.AutoSelect());
}

TEST_F(TMaskEditFixture, AClickLeavesTheCaretAsABlock)
{
    TvlMaskEdit* edit = MakeMaskEdit(kPhone);
    Type(Line(edit), QStringLiteral("5551234567"));
    const QPoint p(Line(edit)->width() / 3, Line(edit)->height() / 2);
    Mouse(Line(edit), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Mouse(Line(edit), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    EXPECT_LT(edit->SelStart(), 14);
    EXPECT_EQ(edit->SelLength(), 1);
}

// ---- expression masks ------------------------------------------------------------

namespace {

struct TRegExprFixture : TMaskEditFixture {
    TvlMaskEdit* MakeExprEdit(TvlEditMaskKind AKind, const char* AMask)
    {
        auto* edit = TvlCustomEdit::Create<TvlMaskEdit>(Form.get());
        edit->Properties()->BeginUpdate();
        edit->Properties()->SetMaskKind(AKind);
        edit->Properties()->SetEditMask(S(AMask));
        edit->Properties()->EndUpdate();
        edit->Properties()->SetBeepOnError(true);
        edit->SetParent(Form.get());
        edit->SetBounds(10, 40, 120, 21);
        edit->HandleNeeded();
        edit->SetFocus();
        QApplication::processEvents();
        return edit;
    }

    // A key script: plain characters are typed; "<" starts a key name:
    // <B> Backspace, <D> Delete, <L> Left, <R> Right, <H> Home, <E> End,
    // <A> select all, <F> select the first two, <S> Shift+Left. After every step of a plain
    // expression mode, its split must match the editor's text and caret.
    void Run(TvlMaskEdit* AEdit, const char* AScript)
    {
        QLineEdit* line = Line(AEdit);
        const String script = S(AScript);
        for (int i = 0; i < int(script.size()); ++i) {
            if (script[i] != QLatin1Char('<') || i + 2 >= int(script.size())) {
                Type(line, QString(script[i]));
            } else {
                const char name = char(script[i + 1].unicode());
                i += 2;
                switch (name) {
                case 'B': Key(line, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8))); break;
                case 'D': Key(line, Qt::Key_Delete); break;
                case 'L': Key(line, Qt::Key_Left); break;
                case 'R': Key(line, Qt::Key_Right); break;
                case 'H': Key(line, Qt::Key_Home); break;
                case 'E': Key(line, Qt::Key_End); break;
                case 'S': Key(line, Qt::Key_Left, Qt::ShiftModifier); break;
                case 'A': AEdit->SelectAll(); break;
                case 'F': AEdit->SetSelection(0, 2); break;
                default: ADD_FAILURE() << "unknown key " << name;
                }
            }
            const auto* mode = dynamic_cast<const TvlMaskEditRegExprMode*>(AEdit->MaskMode());
            if (mode != nullptr && mode->ModeKind() == emkRegExpr && AEdit->SelLength() == 0) {
                EXPECT_EQ(mode->HeadText() + mode->TailText(), Shown(AEdit)) << AScript << " step " << i;
                EXPECT_EQ(int(mode->HeadText().size()), AEdit->SelStart()) << AScript << " step " << i;
            }
        }
    }
};

}  // namespace

TEST_F(TRegExprFixture, KeyScriptsOfThePlainExpressionMode)
{
    struct TCase {
        const char* Mask;
        const char* Script;
        const char* Shown;
        int Caret;
        int Beeps;
    };
    const TCase cases[] = {
        {"\\d+", "1a2", "12", 2, 1},  // the letter is refused with a beep
        {"\\d+-\\d+", "12-34", "12-34", 5, 0},
        {"\\d+-\\d+", "12-34<H><R>x", "12-34", 1, 1},
        {"\\d+-\\d+", "12-34<H><R><R>5", "125-34", 3, 0},  // typing inserts
        // a character that the rest cannot follow cuts the rest off
        {"[a-z]+|\\d+-\\d+", "12-34<H>a", "a", 1, 0},
        {"[a-z]+|\\d+-\\d+", "12-34<A>ab", "ab", 2, 0},
        {"[a-z]+|\\d+-\\d+", "12-34<F>a", "a", 1, 1},  // over a selection: typed by the mode
        // Delete and Backspace keep a rest that still fits ...
        {"\\d+-\\d+", "12-34<L><L><L><D>", "1234", 2, 0},
        {"\\d+-\\d+", "12-34<L><L><B>", "1234", 2, 0},
        // ... and cut one that does not, the split following the text
        {"\\d-x|\\d", "1-x<L><B>", "1", 1, 0},
        {"\\d-x|\\d", "1-x<L><B>-x", "1-x", 3, 0},
        {"\\d-x|\\d", "1-x<H><R><D>", "1", 1, 0},
        {"\\d-x|\\d", "1-x<S><B>", "1-", 2, 0},
        {"\\d-x|\\d", "1-x<L><S><B>", "1", 1, 1},
        {"(ab)+", "abab<H><E>a", "ababa", 5, 0},
    };
    for (const TCase& c : cases) {
        TvlMaskEdit* edit = MakeExprEdit(emkRegExpr, c.Mask);
        Beeps = 0;
        Run(edit, c.Script);
        EXPECT_EQ(Shown(edit), S(c.Shown)) << c.Mask << " " << c.Script;
        EXPECT_EQ(edit->SelStart(), c.Caret) << c.Mask << " " << c.Script;
        EXPECT_EQ(Beeps, c.Beeps) << c.Mask << " " << c.Script;
        delete edit;
    }
}

TEST_F(TRegExprFixture, TypingAfterBackspaceIsAsAFreshStart)
{
    // Backspace whose rest is cut: the mode's split follows the text, so
    // typing on gives what typing the same into a fresh editor gives.
    auto state = [this](const char* AScript) {
        TvlMaskEdit* edit = MakeExprEdit(emkRegExpr, "\\d-x|\\d-y\\d");
        Run(edit, AScript);
        const auto* mode = static_cast<const TvlMaskEditRegExprMode*>(edit->MaskMode());
        const auto result = std::make_tuple(Shown(edit), mode->HeadText(), mode->Automaton().AtFinal());
        delete edit;
        return result;
    };
    const auto edited = state("1-x<L><B>-y5");
    EXPECT_EQ(edited, state("1-y5"));
    EXPECT_EQ(std::get<0>(edited), S("1-y5"));
    EXPECT_TRUE(std::get<2>(edited));
}

TEST_F(TRegExprFixture, CompletenessAndFormatting)
{
    TvlMaskEditProperties p(nullptr);
    p.SetMaskKind(emkRegExpr);
    p.SetEditMask(S("\\d\\d-\\d\\d"));
    auto valid = [&p](const char* AText) {
        Variant value(S(AText));
        String errorText;
        bool error = false;
        p.ValidateDisplayValue(value, errorText, error, nullptr);
        return !error;
    };
    EXPECT_TRUE(valid(""));  // an empty text is always complete
    EXPECT_TRUE(valid("12-34"));
    EXPECT_FALSE(valid("12-3"));
    EXPECT_FALSE(valid("12-345"));
    EXPECT_FALSE(valid("1a"));
    p.SetIgnoreMaskBlank(true);
    EXPECT_TRUE(valid("12-3"));  // an accepted beginning will do
    EXPECT_FALSE(valid("1a"));
    // Shown values keep the accepted characters in order and drop the rest.
    Variant shown;
    p.PrepareDisplayValue(Variant(S("1x2-34")), shown, false);
    EXPECT_EQ(VarToStr(shown), S("12-34"));
    p.PrepareDisplayValue(Variant(S("12-34")), shown, true);
    EXPECT_EQ(VarToStr(shown), S("12-34"));
}

TEST_F(TRegExprFixture, ASyntaxErrorListsEveryError)
{
    TvlMaskEditProperties p(nullptr);
    p.SetMaskKind(emkRegExprEx);
    p.SetEditMask(S("\\d+"));
    try {
        p.SetEditMask(S("{2}a"));
        FAIL() << "no error";
    } catch (const EvlMaskEditError& e) {
        EXPECT_EQ(e.Message(), S("Regular expression errors:\r\n"
                                 "Line1, Char1: Incorrect parameter quantifier\r\n"
                                 "Line1, Char2: Illegal integer value\r\n"
                                 "Line1, Char3: Illegal '}'"));
    }
    EXPECT_EQ(p.GetEditMask(), S("\\d+"));  // the old mask stays
}

TEST_F(TRegExprFixture, AForcedPrefixIsTheBlankTextAndStays)
{
    TvlMaskEdit* edit = MakeExprEdit(emkRegExprEx, "ID-\\d+");
    EXPECT_EQ(edit->MaskMode()->GetBlankText(), S("ID-"));
    EXPECT_EQ(edit->ActiveProperties()->EmptyText(), S("ID-"));
    EXPECT_EQ(Shown(edit), S("ID-"));
    EXPECT_TRUE(edit->MaskMode()->IsTextComplete(S("ID-")));
    struct TStep {
        const char* Script;
        const char* Shown;
        int Caret;
        int Beeps;
    };
    const TStep steps[] = {
        {"<E>42", "ID-42", 5, 0},
        {"<B><B>", "ID-", 3, 0},
        {"<B>", "ID-", 3, 1},  // Backspace into the prefix beeps
        {"7<A>9", "ID-9", 4, 1},  // select all plus typing keeps it
        {"<A><D>", "ID-", 3, 1},
        {"5<H><D>", "ID-5", 0, 2},  // nor does Delete at its start take it
        {"<H>8", "ID-85", 4, 2},  // typing at 0 types after it
        {"<H><R>", "ID-85", 3, 2},  // the caret never stands inside it
        {"<L>", "ID-85", 0, 2},
    };
    for (const TStep& s : steps) {
        Run(edit, s.Script);
        EXPECT_EQ(Shown(edit), S(s.Shown)) << s.Script;
        EXPECT_EQ(edit->SelStart(), s.Caret) << s.Script;
        EXPECT_EQ(Beeps, s.Beeps) << s.Script;
    }
    // Without an editor the prefix is the value that waits for one.
    TvlMaskEditProperties p(nullptr);
    p.SetMaskKind(emkRegExprEx);
    p.SetEditMask(S("ID-\\d+"));
    Variant shown;
    p.PrepareDisplayValue(Variant(), shown, true);
    EXPECT_EQ(VarToStr(shown), S("ID-"));
}

TEST_F(TRegExprFixture, ForcedCharactersComeAndGoWithTheirCharacter)
{
    TvlMaskEdit* edit = MakeExprEdit(emkRegExprEx, "\\d\\d-\\d\\d");
    struct TStep {
        const char* Script;
        const char* Shown;
        int Caret;
    };
    const TStep steps[] = {
        {"12", "12-", 3},  // the dash is typed by itself
        {"34", "12-34", 5},
        {"<L><L>", "12-34", 3},
        {"<L>", "12-34", 1},  // over "2-" at once
        {"<R>", "12-34", 3},
        {"<B>", "1", 1},  // "2-" goes, and "34" can no longer follow
        {"5", "15-", 3},
        {"<B>", "1", 1},
    };
    for (const TStep& s : steps) {
        Run(edit, s.Script);
        EXPECT_EQ(Shown(edit), S(s.Shown)) << s.Script;
        EXPECT_EQ(edit->SelStart(), s.Caret) << s.Script;
    }
}

TEST_F(TRegExprFixture, KindsMakeTheirModes)
{
    TvlMaskEdit* edit = MakeExprEdit(emkRegExpr, "a+");
    EXPECT_EQ(edit->MaskMode()->ClassName(), S("TvlMaskEditRegExprMode"));
    edit->Properties()->SetMaskKind(emkRegExprEx);
    EXPECT_EQ(edit->MaskMode()->ClassName(), S("TvlMaskEditRegExprExMode"));
    EXPECT_EQ(edit->Properties()->GetEditMask(), S("a+"));  // between expression kinds the mask stays
    // "a+" leaves no choice about its first character.
    EXPECT_EQ(Shown(edit), S("a"));
    Type(Line(edit), QStringLiteral("ab"));
    EXPECT_EQ(Shown(edit), S("aa"));
}

TEST_F(TRegExprFixture, TheDateMasksTakeATypedDate)
{
    const TFormatSettings saved = FormatSettings;
    FormatSettings = DefaultFormatSettings();
    FormatSettings.ShortDateFormat = S("dd/MM/yyyy");
    FormatSettings.LongTimeFormat = S("HH:MM:SS");
    FormatSettings.DateSeparator = QLatin1Char('/');
    FormatSettings.TimeSeparator = QLatin1Char(':');
    const TvlFormatController controller;
    const struct {
        String Mask;
        const char* Typed;
        const char* Shown;
    } cases[] = {
        {controller.DateRegExprMask(), "14/02/2024", "14/02/2024"},
        {controller.DateTimeRegExprMask(), "14/02/2024 10:30:00", "14/02/2024 10:30:00"},
        {controller.DateRegExprMask(), "today+15", "today+15"},
        {controller.DateRegExprMask(), "14022024", "14/02/2024"},
    };
    for (const auto& c : cases) {
        auto* edit = MakeExprEdit(emkRegExprEx, "a");
        edit->Properties()->SetEditMask(c.Mask);
        Type(Line(edit), S(c.Typed));
        EXPECT_EQ(Shown(edit), S(c.Shown)) << c.Typed;
        EXPECT_TRUE(edit->ValidateEdit(false)) << c.Typed;
        // Back to the start by Backspace, piece by piece.
        for (int i = 0; i < 40 && !Shown(edit).isEmpty(); ++i)
            Key(Line(edit), Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
        EXPECT_EQ(Shown(edit), edit->MaskMode()->GetBlankText()) << c.Typed;
        delete edit;
    }
    FormatSettings = saved;
}

TEST_F(TRegExprFixture, RandomKeysNeverLeaveATextTheMaskRefuses)
{
    // Whatever keys come, the text stays a beginning of what the mask
    // accepts; in the plain mode the split also stays on the text.
    const char* const masks[] = {"\\d+-\\d+", "ID-\\d{2,4}", "(ab|ac)+x?", "\\d\\d-\\d\\d-\\d\\d", "[a-c]*(--)?[a-c]+"};
    const char* const keys[] = {"a", "b", "c", "x", "1", "2", "-", "I", "D", "<B>", "<D>", "<L>", "<R>", "<H>",
                                "<E>", "<S>", "<A>", "<F>"};
    std::mt19937 random(51);
    for (const TvlEditMaskKind kind : {emkRegExpr, emkRegExprEx}) {
        for (const char* mask : masks) {
            TvlMaskEdit* edit = MakeExprEdit(kind, mask);
            TvlRegExpr check;
            check.IgnoreCase = true;
            {
                TMemoryStream stream;
                const QByteArray bytes = QByteArray(mask);
                stream.WriteBuffer(bytes.constData(), bytes.size());
                check.BuildFromStream(&stream);
            }
            std::string script;
            for (int step = 0; step < 150; ++step) {
                const char* key = keys[random() % std::size(keys)];
                script += key;
                Run(edit, key);
                check.Restart();
                String accepted;
                check.StepText(Shown(edit), accepted);
                ASSERT_EQ(accepted, Shown(edit)) << mask << " " << script;
            }
            delete edit;
        }
    }
}
