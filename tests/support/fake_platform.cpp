#include "tests/support/fake_platform.h"

#include <QFileInfo>

namespace zorvi::test {

using namespace Qt::StringLiterals;

void FakeReachability::setConnectionKinds(QList<ConnectionKind> kinds) {
    m_kinds = std::move(kinds);
    Q_EMIT connectionKindsChanged(m_kinds);
}

void FakeFileDialog::answerWith(QList<PickedFile> files) {
    m_answers.push_back({std::move(files), {}, {}});
}

void FakeFileDialog::answerWithPath(QString path) {
    m_answers.push_back({{}, std::move(path), {}});
}

void FakeFileDialog::answerWithError(QString message) {
    m_answers.push_back({{}, {}, std::move(message)});
}

PickedFile FakeFileDialog::fileAt(const QString& path) {
    const QFileInfo info(path);
    return {info.absoluteFilePath(), info.fileName(), info.size()};
}

FakeFileDialog::Answer FakeFileDialog::next() {
    if (m_answers.empty()) {
        return {};
    }
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    if (!answer.error.isEmpty()) {
        throw FileDialogError(answer.error.toStdString());
    }
    return answer;
}

QCoro::Task<std::optional<PickedFile>> FakeFileDialog::openFile(QString title, QStringList extensions) {
    requests << Request{Request::Kind::OpenOne, title, extensions, {}};
    const Answer answer = next();
    if (answer.files.isEmpty()) {
        co_return std::nullopt;
    }
    co_return answer.files.first();
}

QCoro::Task<QList<PickedFile>> FakeFileDialog::openFiles(QString title, QStringList extensions) {
    requests << Request{Request::Kind::OpenMany, title, extensions, {}};
    co_return next().files;
}

QCoro::Task<std::optional<QString>> FakeFileDialog::saveFile(QString title, QString suggestedName,
                                                             QStringList extensions) {
    requests << Request{Request::Kind::Save, title, extensions, suggestedName};
    const Answer answer = next();
    if (answer.path.isEmpty()) {
        co_return std::nullopt;
    }
    co_return answer.path;
}

TestFolders::TestFolders() : m_folders(m_root.filePath(u"documents"_s), m_root.filePath(u"temp"_s)) {}

}  // namespace zorvi::test
