// Figures of the school records' list: a five-letter search typed one key at a time into the list of 5,000 student
// records, each key timed from its press to the list laid out and painted, next to a QListView over a
// QSortFilterProxyModel on a QStandardItemModel with the same rows in the same run. Offscreen.
//   bench_records_list

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

#include "bench/screen_bench.h"
#include "core/ui/letter_avatar.h"
#include "core/ui/list_tile.h"
#include "core/ui/status_pill.h"
#include "core/ui/text_field.h"
#include "core/ui/theme.h"
#include "shells/staff/data/records/record_rules.h"
#include "shells/staff/screens/records/record_fields.h"
#include "shells/staff/screens/records/record_list.h"

using namespace Qt::StringLiterals;
using namespace zorvi;
using zorvi::bench::median;
using zorvi::bench::settle;

namespace {

constexpr int kRecords = 5000;
constexpr int kRounds = 7;
const QString kSearch = u"okafo"_s;

QList<Json> studentRecords() {
    static const char* const first[] = {"Adaeze", "Bolaji",  "Chiamaka", "Damilola", "Ebuka",  "Folake", "Gbenga",
                                        "Hadiza", "Ifeanyi", "Jumoke",   "Kelechi",  "Lateef", "Maryam"};
    static const char* const last[] = {"Okafor",  "Adeyemi", "Bello", "Eze",     "Okon",     "Lawal",   "Nwosu", "Sani",
                                       "Afolabi", "Bassey",  "Uche",  "Danjuma", "Ogunleye", "Ibrahim", "Okoro"};
    QList<Json> records;
    for (int i = 0; i < kRecords; ++i) {
        records.append(Json{{"id", i + 1},
                            {"name", std::string(first[i % 13]) + " " + last[(i / 13) % 15]},
                            {"class_name", schoolClasses().at(i % 16).toStdString()},
                            {"admission_number", "ZA/2024/" + std::to_string(1000 + i)},
                            {"status", i % 17 ? "active" : "inactive"}});
    }
    return records;
}

QString subtitleOf(const Json& record) {
    return recordText(recordValue(record, "class_name")) + u"  •  "_s +
           recordText(recordValue(record, "admission_number"));
}

// A row as the tabs draw one: avatar, name, class and admission number, status label.
QWidget* studentRow(const Json& record) {
    const QString name = recordText(recordValue(record, "name"), u"Unknown"_s);
    auto* tile = new ListTile(name, subtitleOf(record));
    tile->setDense(true);
    tile->setClickable(false);
    tile->setLeadingWidget(recordAvatar(name));
    const bool active = recordText(recordValue(record, "status")) != u"inactive"_s;
    tile->setTrailingWidget(recordStatusChip(active ? u"Active"_s : u"Inactive"_s, active));
    return tile;
}

// Types the search one key at a time; the time of each key from its press to the window laid out and painted.
double typeSearch(QWidget& window, QLineEdit* edit) {
    double total = 0;
    for (const QChar c : kSearch) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(edit, c.toLatin1());
        settle(window);
        total += double(timer.nsecsElapsed()) / 1e6;
    }
    return total / double(kSearch.size());
}

void clearSearch(QWidget& window, QLineEdit* edit) {
    edit->clear();
    settle(window);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    const QList<Json> records = studentRecords();

    // The records list, in a scrolling page as the tabs show it.
    QWidget listWindow;
    listWindow.resize(900, 800);
    auto* scroll = new QScrollArea(&listWindow);
    scroll->setWidgetResizable(true);
    auto* list = new RecordList(
        u"Search name, class or admission number"_s, u"No students to show."_s,
        [](const Json& record, const QString& search) {
            return recordText(recordValue(record, "name")).toLower().contains(search) ||
                   recordText(recordValue(record, "class_name")).toLower().contains(search) ||
                   recordText(recordValue(record, "admission_number")).toLower().contains(search);
        },
        &studentRow);
    list->setRows(records);
    scroll->setWidget(list);
    (new QVBoxLayout(&listWindow))->addWidget(scroll);
    listWindow.show();
    settle(listWindow);
    QLineEdit* listEdit = list->searchField()->lineEdit();
    listEdit->setFocus();

    // The plain view: the same rows in a standard model behind a filter proxy.
    QWidget viewWindow;
    viewWindow.resize(900, 800);
    auto* column = new QVBoxLayout(&viewWindow);
    auto* edit = new QLineEdit;
    auto* view = new QListView;
    QStandardItemModel model;
    for (const Json& record : records) {
        auto* item = new QStandardItem(recordText(recordValue(record, "name")));
        item->setData(subtitleOf(record), Qt::ToolTipRole);
        model.appendRow(item);
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    view->setModel(&proxy);
    QObject::connect(edit, &QLineEdit::textChanged, &proxy, &QSortFilterProxyModel::setFilterFixedString);
    column->addWidget(edit);
    column->addWidget(view);
    viewWindow.show();
    settle(viewWindow);
    edit->setFocus();

    std::vector<double> ours;
    std::vector<double> plain;
    for (int round = 0; round < kRounds; ++round) {
        clearSearch(listWindow, listEdit);
        ours.push_back(typeSearch(listWindow, listEdit));
        clearSearch(viewWindow, edit);
        plain.push_back(typeSearch(viewWindow, edit));
    }
    if (list->listedCount() == 0 || proxy.rowCount() == 0) {
        std::fprintf(stderr, "the search matched nothing\n");
        return 1;
    }
    const double a = median(ours);
    const double b = median(plain);
    std::printf(
        "school records list, %d records, \"%s\" typed one key at a time, key press to list laid out and "
        "painted (per key, median of %d rounds):\n",
        kRecords, qPrintable(kSearch), kRounds);
    std::printf("  RecordList                                        %8.2f ms\n", a);
    std::printf("  QListView + QSortFilterProxyModel + standard model %8.2f ms\n", b);
    std::printf("  ratio                                             %8.2fx (goal <= 1.5x)\n", a / b);
    return 0;
}
