// The command window's output widget on a real editor: writing, overwriting, cursor sequences,
// input markers, the input region under the mouse, pasting and trimming to the buffer size.
// Not the executor: the tests make the calls that the executor makes around a command.
#include "command/ovprogramoutput.h"

#include "command/outputescape.h"

#include "preferences/preferencesdata.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QTest>

namespace {

// Small enough that a test can pass two or three buffers with a few thousand lines.
constexpr int BUFFER_LINES = 1000;

QString numberedLines(int from, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1\n").arg(from + i);
    return text;
}

QString lineText(OVProgramOutput& w, int line)
{
    QString text = w.text(line);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

bool hasPromptMarker(OVProgramOutput& w, int line)
{
    return w.markersAtLine(line) & (1u << AbstractQsciScintilla::MarkerPromptArrow);
}

// Collects the arrows from the editor itself, apart from the widget's own record in
// inputMarkerLines, so that a test can see the two drift apart.
QSet<int> markedLines(OVProgramOutput& w)
{
    QSet<int> lines;
    for (int line = 0; line < w.lines(); ++line)
        if (hasPromptMarker(w, line))
            lines.insert(line);
    return lines;
}

// Gives viewport coordinates, as the mouse events need them. The two extra pixels bring the point
// from the top edge of the line into its inside.
QPoint pointOf(OVProgramOutput& w, int line, int index)
{
    const int pos = w.positionFromLineIndex(line, index);
    return QPoint(int(w.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, pos)),
                  int(w.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, pos)) + 2);
}

QPair<int, int> caretOf(OVProgramOutput& w)
{
    int line = -1, index = -1;
    w.getCursorPosition(&line, &index);
    return {line, index};
}

// Delivers the event directly with a chosen set of held buttons, so that a drag can be played step
// by step: held during press and move, none at release.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Each test has its own widget and no interpreter, so nothing carries over but the buffer size in
// the preferences.
class ProgramOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The widget already exists at this point, so the new size reaches it only through
        // applyPreferences.
        PreferencesData::instance().setValue(PreferencesData::CmdBufferSize, BUFFER_LINES);
        w.applyPreferences();
        w.resize(600, 300);
        w.show();
        // Mouse points and the first visible line depend on a real layout, so the tests wait until
        // the window is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }

    // One command as the executor runs it: echo, undo off, output, the end of the run, a new input line.
    void runCommand(const QString& command, const QString& output)
    {
        w.moveOutputPositionToEnd();
        w.appendText(command + QLatin1Char('\n'));
        // Output is written with undo off and undo comes back only after the run has ended, so the
        // user cannot undo printed text.
        w.setUndoCollection(false);
        w.handleModeChanged(OrvexRunning);
        w.writeText(output);
        // Stands for the timer's trim, which acts only past three buffers. finishRun trims already
        // past two, so the order of the two calls decides which limit a test meets.
        w.trimText(false);
        w.finishRun();
        w.setUndoCollection(true);
        w.handleModeChanged(OrvexIdle);
        w.addMarker(-1);
    }

    OVProgramOutput w;
};

TEST_F(ProgramOutputTest, CommandOutputTrimmedToBufferWithMarkersShifted)
{
    ASSERT_EQ(w.bufferLines(), BUFFER_LINES);
    w.addMarker(-1);
    // The echo, 2500 lines and the empty last line make 2502. That is under three buffers, so the
    // timer's trim leaves it, and over two, so the end of the run cuts it to 1000. The marker of
    // the first input line goes with the removed text.
    runCommand(QStringLiteral("first"), numberedLines(0, 2500));
    EXPECT_EQ(w.lines(), BUFFER_LINES) << "the last 1000 lines, the new input line the last of them";
    EXPECT_EQ(lineText(w, BUFFER_LINES - 2), QStringLiteral("line 2499"));
    EXPECT_EQ(w.inputMarkerLines(), QSet<int>{BUFFER_LINES - 1});

    // Two more commands; the third one's input line lies inside the kept part and moves with it.
    runCommand(QStringLiteral("second"), numberedLines(0, 500));
    ASSERT_EQ(w.lines(), BUFFER_LINES + 501) << "no trim below two buffers";
    const int input = w.promptLineNumber();
    w.moveOutputPositionToEnd();
    w.appendText(QStringLiteral("third\n"));
    w.writeText(numberedLines(0, 600));
    w.trimText(false);
    const int linesBeforeTrim = w.lines();
    EXPECT_GT(linesBeforeTrim, 2 * BUFFER_LINES) << "the timer waits for three buffers";
    w.finishRun();
    w.addMarker(-1);
    const int shift = linesBeforeTrim - BUFFER_LINES;
    EXPECT_EQ(w.inputMarkerLines(), (QSet<int>{input - shift, BUFFER_LINES - 1}));
    EXPECT_EQ(markedLines(w), w.inputMarkerLines());
    EXPECT_EQ(lineText(w, input - shift), QStringLiteral("third"));
}

TEST_F(ProgramOutputTest, TrimWhileWaitingKeepsTheInputLine)
{
    // With the empty last line this makes 3501 lines, past three buffers, so even the timer's trim
    // acts while an answer is being typed. The prompt line, 3500 before, has to follow its text to
    // 999.
    w.writeText(numberedLines(0, 3500));
    w.beginInputRequest();
    w.handleModeChanged(OrvexWaitString);
    w.insertAtPrompt(QStringLiteral("42"), true);
    w.trimText(false);
    ASSERT_EQ(w.lines(), BUFFER_LINES);
    EXPECT_EQ(w.promptLineNumber(), BUFFER_LINES - 1);
    EXPECT_EQ(w.lastValidLineNumber(), BUFFER_LINES - 1);
    EXPECT_EQ(w.inputText(false), QStringLiteral("42"));
}

TEST_F(ProgramOutputTest, HomeSequenceCountsFromFirstVisibleLineAndPads)
{
    w.writeText(numberedLines(0, 100) + QStringLiteral("end"));
    // Shortens the target line to one character, so that index 9 lies beyond its end and the move
    // has to add eight spaces.
    w.setText(w.text().replace(QStringLiteral("line 44"), QStringLiteral("x")));
    w.setFirstVisibleLine(40);
    ASSERT_EQ(w.firstVisibleLine(), 40);
    w.handleEscapeSequence(QStringLiteral("5;10H"));
    int line = -1, index = -1;
    w.getCursorPosition(&line, &index);
    EXPECT_EQ(line, 44);
    EXPECT_EQ(index, 9);
    EXPECT_EQ(w.outputLine(), 44);
    EXPECT_EQ(w.outputIndex(), 9);
    EXPECT_EQ(lineText(w, 44), QStringLiteral("x") + QString(8, QLatin1Char(' ')));
}

TEST_F(ProgramOutputTest, HomeSequenceFromBinaryDataStaysBounded)
{
    w.writeText(QStringLiteral("abc\n"));
    w.handleEscapeSequence(QStringLiteral("99999999;99999999H"));
    // Two lines of text are all there is at first; the move may add lines only up to the buffer
    // size, whatever row is asked for.
    EXPECT_LE(w.lines(), BUFFER_LINES + 1);
    EXPECT_EQ(w.outputIndex(), ESCAPE_MAX_COLUMN - 1);
    EXPECT_EQ(lineText(w, w.outputLine()).size(), ESCAPE_MAX_COLUMN - 1);
}

TEST_F(ProgramOutputTest, OverwriteThenInsert)
{
    w.writeText(QStringLiteral("abcdef\nnext"));
    w.setOutputPosition(2);
    // Overwriting replaces "cd" with "XY" and leaves the rest of the line alone, while inserting
    // pushes "ef" to the right.
    w.handleEscapeSequence(QStringLiteral("O"));
    w.writeText(QStringLiteral("XY"));
    EXPECT_EQ(lineText(w, 0), QStringLiteral("abXYef"));
    w.handleEscapeSequence(QStringLiteral("I"));
    w.writeText(QStringLiteral("Z"));
    EXPECT_EQ(lineText(w, 0), QStringLiteral("abXYZef"));
    // Left on deliberately: the end of a run has to switch overwriting off, or the next command's
    // output would eat existing text.
    w.handleEscapeSequence(QStringLiteral("O"));
    w.finishRun();
    EXPECT_FALSE(w.overwriting());
}

TEST_F(ProgramOutputTest, OverwritePastTheEndOfTheLastLine)
{
    w.writeText(QStringLiteral("one\nabc"));
    w.setOutputPosition(w.positionFromLineIndex(1, 1));
    w.handleEscapeSequence(QStringLiteral("O"));
    // Two characters replace "bc" and the other two extend the line. The line ends written next,
    // still in overwrite mode, add new lines at the end of the text.
    w.writeText(QStringLiteral("XYZW"));
    EXPECT_EQ(lineText(w, 1), QStringLiteral("aXYZW"));
    w.writeText(QStringLiteral("\n\nQ"));
    EXPECT_EQ(w.text(), QStringLiteral("one\naXYZW\n\nQ"));
}

TEST_F(ProgramOutputTest, RelativeUpStopsAtFirstLine)
{
    w.writeText(QStringLiteral("line0\nline1\n"));
    w.setOutputPosition(w.positionFromLineIndex(1, 3));
    w.handleEscapeSequence(QStringLiteral("2A"));
    EXPECT_EQ(w.outputLine(), 0);
    EXPECT_EQ(w.outputIndex(), 3);
    // The line changes but the index stays 3, so the mark lands between "lin" and "e0".
    w.writeText(QStringLiteral("!"));
    EXPECT_EQ(lineText(w, 0), QStringLiteral("lin!e0"));
}

TEST_F(ProgramOutputTest, SaveAndRestorePosition)
{
    w.writeText(QStringLiteral("abc"));
    w.handleEscapeSequence(QStringLiteral("S"));
    w.writeText(QStringLiteral("def"));
    // Goes back to index 3, saved before "def" was written, so the X is inserted ahead of it.
    w.handleEscapeSequence(QStringLiteral("U"));
    w.writeText(QStringLiteral("X"));
    EXPECT_EQ(w.text(), QStringLiteral("abcXdef"));
}

TEST_F(ProgramOutputTest, ClearForgetsMarkers)
{
    runCommand(QStringLiteral("cmd"), QStringLiteral("out\n"));
    ASSERT_FALSE(w.inputMarkerLines().isEmpty());
    w.handleEscapeSequence(QStringLiteral("J"));
    EXPECT_TRUE(w.text().isEmpty());
    EXPECT_TRUE(w.inputMarkerLines().isEmpty());
    // Redraws from the stored lines, so a line forgotten only in the editor and not in the record
    // would bring its arrow back here.
    w.redrawMarkers();
    EXPECT_TRUE(markedLines(w).isEmpty());
}

TEST_F(ProgramOutputTest, ScrollMovesRectangleUp)
{
    w.writeText(QStringLiteral("aaaa\nbbbb\ncccc\n"));
    w.setOutputPosition(1);
    w.handleEscapeSequence(QStringLiteral("O"));
    // Rows 1 to 3 and columns 2 to 3 move up by one: "bb" comes into the first row, "cc" into the
    // second, and the third gets two spaces. The characters on either side stay, and the output
    // position returns to where it was.
    w.handleEscapeSequence(QStringLiteral("1;2;3;3;1;0Z"));
    EXPECT_EQ(w.text(), QStringLiteral("abba\nbccb\nc  c\n"));
    EXPECT_EQ(w.outputLine(), 0);
    EXPECT_EQ(w.outputIndex(), 1);
}

TEST_F(ProgramOutputTest, ClickIntoOldOutputReturnsToInputLine)
{
    runCommand(QStringLiteral("print 1"), QStringLiteral("1\n"));
    w.insert(QStringLiteral("abc"));
    // Calls the base class version to place the caret, then records it by hand, because no command
    // page is here to do so after a key. This recorded position is what the click below returns
    // to.
    w.QsciScintilla::setCursorPosition(w.promptLineNumber(), 3);
    w.recordCaret();
    w.rememberValidPosition();
    const int input = w.promptLineNumber();

    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(w, 0, 2));
    int line = -1, index = -1;
    w.getCursorPosition(&line, &index);
    EXPECT_EQ(line, input);
    EXPECT_EQ(index, 3);

    // A plain click goes back to the input, but a drag must not, or old output could never be
    // selected for copying.
    sendMouse(w.viewport(), QEvent::MouseButtonPress, pointOf(w, 0, 0), Qt::LeftButton); // drag over old output
    sendMouse(w.viewport(), QEvent::MouseMove, pointOf(w, 0, 5), Qt::LeftButton);
    sendMouse(w.viewport(), QEvent::MouseButtonRelease, pointOf(w, 0, 5), Qt::NoButton);
    EXPECT_TRUE(w.hasSelectedText());
    EXPECT_EQ(w.selectedText(), QStringLiteral("print"));
}

TEST_F(ProgramOutputTest, WaitingInputRegionIsThePromptLineFromThePrompt)
{
    w.writeText(QStringLiteral("old\nName? "));
    w.beginInputRequest();
    w.handleModeChanged(OrvexWaitString);
    EXPECT_EQ(w.SendScintilla(QsciScintilla::SCI_GETCARETWIDTH), 3);
    ASSERT_EQ(w.promptLineNumber(), 1);
    // The prompt "Name? " takes six characters, so input starts at index 6. Two typed letters
    // bring the caret to 8, and a click at index 2, on the same line but before the prompt, has to
    // return there.
    ASSERT_EQ(w.promptColumn(), 6);
    QTest::keyClicks(&w, QStringLiteral("ab"));
    w.recordCaret(); // as the command page does after a key
    w.rememberValidPosition();
    QTest::mouseClick(w.viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(w, 1, 2));
    EXPECT_EQ(caretOf(w), qMakePair(1, 8)) << "before the prompt on the prompt line is outside";
    EXPECT_EQ(w.inputText(false), QStringLiteral("Name? ab"));
    w.endInputRequest();
    // The caret is wide only while an answer is awaited, so the end of the request has to bring
    // back the normal width.
    EXPECT_EQ(w.SendScintilla(QsciScintilla::SCI_GETCARETWIDTH), 1);
}

TEST_F(ProgramOutputTest, PasteKeepsInputMarkers)
{
    runCommand(QStringLiteral("a = 1"), QString());
    runCommand(QStringLiteral("b = 2"), QString());
    const QSet<int> before = w.inputMarkerLines();
    // Pasting whole lines at index 0 of the marked line is the hard case, since the arrow could be
    // carried down with the text it stood on. Both the record and the arrows drawn must stay where
    // they were.
    w.QsciScintilla::setCursorPosition(w.promptLineNumber(), 0);
    QApplication::clipboard()->setText(QStringLiteral("x\ny\n"));
    w.setFocus();
    QTest::keyClick(&w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(w.text().contains(QStringLiteral("x\ny\n")));
    EXPECT_EQ(w.inputMarkerLines(), before);
    EXPECT_EQ(markedLines(w), before);
}

} // namespace
