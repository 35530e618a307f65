// Figures of the whole-class score sheet: 60 students × 7 components from the fake backend. (1) From the
// loaded state to the sheet laid out and painted, with every row closed and with every row's fields open;
// (2) one keystroke in a score field until the row's total and grade are shown. Beside each, a plain
// QTableWidget of the same cells in the same run (fill and paint; one cell edited and its row's total
// recomputed). Offscreen.
//   bench_results

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/screen_bench.h"
#include "core/db/app_database.h"
#include "core/db/db_providers.h"
#include "core/sync/sync_providers.h"
#include "shells/staff/screens/results/results_batch_entry_screen.h"
#include "shells/staff/screens/results/score_fields.h"
#include "tests/support/fake_backend.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::bench::median;
using zorvi::bench::settle;
using zorvi::test::FakeBackend;
using zorvi::test::FakeReply;

namespace {

constexpr int kStudents = 60;
// Also the table column of the last component, because column 0 holds the name.
constexpr int kComponents = 7;
constexpr int kRounds = 9;
// The score keys of the JSON rows, in table column order: slot c sits in column c + 1, so the exam
// is in column 7.
const char* const kSlots[kComponents] = {"ca1", "ca2", "ca3", "project", "assignment", "attendance_score", "exam"};

// Works from nanoseconds to keep the fraction that elapsed() would cut off.
double ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// sendEvent() delivers directly, so the target has handled both events on return. The text matters
// as much as the key, because a line edit inserts the event's text.
void press(QWidget* target, Qt::Key key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

}  // namespace

int main(int argc, char** argv) {
    zorvi::bench::BenchApplication app(argc, argv);
    // Declared before the database and the session, so the folder is removed after they are
    // destroyed.
    QTemporaryDir dir;
    auto db = std::make_shared<AppDatabase>([folder = dir.path()] { return folder; });
    zorvi::bench::BenchStaffSession staff;
    if (!staff.start({}, 12, {appDatabaseProvider.overrideWithValue(db)})) {
        return 1;
    }
    FakeBackend& backend = staff.backend;
    Json students = Json::array();
    Json scores = Json::array();
    // Ids run from 1000 to 1059 and tie a student to a score row. Scores are 0 to 8: student 0
    // gets 0, 1, 2, 3, 4, 5, 6, a total of 21.
    for (int i = 0; i < kStudents; ++i) {
        students.push_back({{"id", 1000 + i}, {"name", "Student " + std::to_string(i + 1)}, {"class_name", "JSS 1A"}});
        Json row{{"student_id", 1000 + i}};
        for (int c = 0; c < kComponents; ++c) {
            row[kSlots[c]] = (i + c) % 9;
        }
        scores.push_back(row);
    }
    backend.on("GET", u"/attendance/students"_s,
               FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"students", students}}.dump())));
    backend.on("GET", u"/results/class/JSS%201A/scores"_s,
               FakeReply::json(QByteArray::fromStdString(Json{{"success", true}, {"scores", scores}}.dump())));
    // Requests without a route of their own get a 404 reply.
    backend.setFallback(FakeReply::json(404, R"({"success":false})"));

    ProviderContainer& container = *staff.container;
    // The class name matches the scores route above, where its space is written as %20.
    const ClassScoresKey key{u"JSS 1A"_s, u"2025/2026"_s, u"Maths"_s, u"First Term"_s};

    // A sheet kept open holds the loaded controller; each round's sheet starts from its ready state.
    QWidget holder;
    auto* first = new ResultsBatchView(container, key, &holder);
    QElapsedTimer deadline;
    deadline.start();
    // Waits for the last student's row, id 1059, for at most 60 seconds.
    while (!first->row(1000 + kStudents - 1) && deadline.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // Asked again because the loop also ends on the time limit.
    if (!first->row(1000 + kStudents - 1)) {
        std::fprintf(stderr, "the class did not load\n");
        return 1;
    }

    std::vector<double> closedSheet, openSheet, keystroke;
    for (int round = 0; round < kRounds; ++round) {
        QWidget window;
        window.resize(1100, 760);
        auto* layout = new QVBoxLayout(&window);
        // The window is shown and its events are handled before the timer starts, leaving the
        // sheet itself to be measured.
        window.show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        // Uses the same container and key as the sheet held open. The layout gives it to the
        // window, which destroys it at the end of the round.
        auto* view = new ResultsBatchView(container, key);
        layout->addWidget(view);
        settle(window);
        closedSheet.push_back(ms(timer));

        // Counts only the opening of the rows; the cost of building the closed sheet is already
        // recorded.
        timer.restart();
        for (int i = 0; i < kStudents; ++i) {
            view->row(1000 + i)->setExpanded(true);
        }
        settle(window);
        openSheet.push_back(ms(timer));

        StudentScoreRow* row = view->row(1000);
        QLineEdit* exam = row->fields()->field(u"exam"_s)->lineEdit();
        exam->setFocus();
        // With the old score selected, the digit replaces it: 6 becomes 1, not 61.
        exam->selectAll();
        // Gives 1 to 8 and then 1 again in the ninth round, so two rounds in a row never type the
        // same digit.
        const QString digit = QString::number(1 + round % 8);
        // Restarted after focus and selection, which are not part of the keystroke.
        timer.restart();
        press(exam, Qt::Key(Qt::Key_0 + 1 + round % 8), digit);
        settle(window);
        keystroke.push_back(ms(timer));
        // Tests both ends of the path, the stored exam score and the row's visible subtitle, so a
        // lost key press cannot pass as a fast one.
        if (!row->subtitle().startsWith(u"Total: "_s) || row->fields()->row().exam != digit.toDouble()) {
            std::fprintf(stderr, "the keystroke did not reach the total\n");
            return 1;
        }
    }

    std::vector<double> plainSheet, plainKeystroke;
    for (int round = 0; round < kRounds; ++round) {
        QWidget window;
        window.resize(1100, 760);
        auto* layout = new QVBoxLayout(&window);
        window.show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        // Ten columns: the name, seven components in columns 1 to 7, the total in 8 and the grade
        // in 9.
        auto* table = new QTableWidget(kStudents, kComponents + 3);
        for (int i = 0; i < kStudents; ++i) {
            table->setItem(i, 0, new QTableWidgetItem(u"Student "_s + QString::number(i + 1)));
            double total = 0;
            for (int c = 0; c < kComponents; ++c) {
                const int value = (i + c) % 9;
                total += value;
                table->setItem(i, 1 + c, new QTableWidgetItem(QString::number(value)));
            }
            table->setItem(i, kComponents + 1, new QTableWidgetItem(QString::number(total, 'f', 1)));
            // F holds for all rows at the start: the highest total the pattern can give is 2 + 3 +
            // 4 + 5 + 6 + 7 + 8 = 35, under the 40 needed for E.
            table->setItem(i, kComponents + 2, new QTableWidgetItem(u"F"_s));
        }
        // Connected after the fill. Earlier, the handler would run for cells being added and read
        // others in the row that do not exist yet.
        QObject::connect(table, &QTableWidget::itemChanged, table, [table](QTableWidgetItem* item) {
            if (item->column() < 1 || item->column() > kComponents) {
                return;
            }
            double total = 0;
            for (int c = 1; c <= kComponents; ++c) {
                total += table->item(item->row(), c)->text().toDouble();
            }
            // Keeps the two writes below from calling this handler again. The view still repaints,
            // as it listens to the model, whose signals are not blocked.
            const QSignalBlocker block(table);
            table->item(item->row(), kComponents + 1)->setText(QString::number(total, 'f', 1));
            table->item(item->row(), kComponents + 2)->setText(total >= 40 ? u"E"_s : u"F"_s);
        });
        layout->addWidget(table);
        settle(window);
        plainSheet.push_back(ms(timer));

        timer.restart();
        // Edits the first student's exam cell. The handler runs inside setText(), so in round 0
        // the total becomes 15 + 1 = 16.0 before settle().
        table->item(0, kComponents)->setText(QString::number(1 + round % 8));
        settle(window);
        plainKeystroke.push_back(ms(timer));
    }

    // The table shows its cells in one step, while the sheet needs opening as well, so it is
    // compared both closed and with the two steps added.
    const double closed = median(closedSheet);
    const double open = median(openSheet);
    const double plain = median(plainSheet);
    const double key1 = median(keystroke);
    const double key2 = median(plainKeystroke);
    std::printf("whole-class score sheet, %d students x %d components (median of %d rounds):\n", kStudents, kComponents,
                kRounds);
    std::printf("  loaded state to sheet laid out and painted\n");
    std::printf("    sheet, rows closed               %8.2f ms\n", closed);
    std::printf("    all %4d fields opened           %8.2f ms\n", kStudents * kComponents, open);
    std::printf("    QTableWidget, same cells         %8.2f ms\n", plain);
    std::printf("    ratio closed / table             %8.2fx\n", closed / plain);
    std::printf("    ratio closed + opened / table    %8.2fx\n", (closed + open) / plain);
    std::printf("  one keystroke to total and grade shown\n");
    std::printf("    score field                      %8.2f ms\n", key1);
    std::printf("    QTableWidget cell                %8.2f ms\n", key2);
    std::printf("    ratio                            %8.2fx\n", key1 / key2);
    return 0;
}
