// The source tree keeps its layers: a file includes only files of its own
// layer or of lower ones, and no two units (a header and its source) include
// each other, directly or through others. The `vorlent` command
// (src/commandline/) is a program of its own beside the layers, which loads no
// Qt: its files include only each other and headers of the logic layer's keys/
// that use no Qt, themselves or through what they include; no file of the
// layers includes one of the command's. The link lines of the libraries are
// checked when the build is configured (src/CMakeLists.txt).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

// The layers from the bottom up, by the top folder of src/.
const QHash<QString, int> layerOfFolder{
    {QStringLiteral("countdown"), 0}, {QStringLiteral("presets"), 0},
    {QStringLiteral("keys"), 0},      {QStringLiteral("diagnostics"), 0},
    {QStringLiteral("platform"), 1},  {QStringLiteral("settings"), 1},
    {QStringLiteral("windows"), 2},   {QStringLiteral("artwork"), 2},
    {QStringLiteral("app"), 3},
};
const QStringList layerNames{QStringLiteral("logic"), QStringLiteral("platform"),
                             QStringLiteral("ui"), QStringLiteral("app")};
// The command's folder, and the one folder of the layers it may use.
const QString commandFolder = QStringLiteral("commandline");
const QString sharedFolder = QStringLiteral("keys");

struct SourceTree
{
    // Every file of the tree, as its path below src/, with the files of the
    // tree it includes.
    QHash<QString, QStringList> includes;
    // The files that include a header of Qt themselves.
    QSet<QString> includeQt;
};

SourceTree readTree(const QString &root)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression qtInclude(
        QStringLiteral("^\\s*#\\s*include\\s*<(Q|q\\w*\\.h>)"),
        QRegularExpression::MultilineOption);
    SourceTree tree;
    QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    const QDir top(root);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString file = top.relativeFilePath(path);
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        QStringList included;
        const QString text = QString::fromUtf8(source.readAll());
        if (qtInclude.match(text).hasMatch())
            tree.includeQt.insert(file);
        for (const auto &match : include.globalMatch(text)) {
            const QString name = match.captured(1);
            // "folder/file.h" from src/, or a plain name beside the includer.
            const QString beside = QFileInfo(file).path() + u'/' + name;
            if (top.exists(name))
                included << QDir::cleanPath(name);
            else if (top.exists(beside))
                included << QDir::cleanPath(beside);
            // Anything else is generated (ui_*.h) or from outside the tree.
        }
        tree.includes.insert(file, included);
    }
    return tree;
}

int layerOf(const QString &file)
{
    return layerOfFolder.value(file.section(u'/', 0, 0), -1);
}

QString unitOf(const QString &file)
{
    return file.section(u'.', 0, -2);
}

QString folderOf(const QString &file)
{
    return file.section(u'/', 0, 0);
}

// Whether the file, or a file it includes directly or through others, includes Qt.
bool usesQt(const SourceTree &tree, const QString &file, QSet<QString> &seen)
{
    if (seen.contains(file))
        return false;
    seen.insert(file);
    if (tree.includeQt.contains(file))
        return true;
    const QStringList included = tree.includes.value(file);
    return std::any_of(included.cbegin(), included.cend(),
                       [&](const QString &next) { return usesQt(tree, next, seen); });
}

} // namespace

class TestLayering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        tree = readTree(QStringLiteral(VORLENT_SOURCE_DIR "/src"));
        QVERIFY(tree.includes.size() > 50);
    }

    void everyFileHasALayer()
    {
        for (auto it = tree.includes.cbegin(); it != tree.includes.cend(); ++it)
            QVERIFY2(layerOf(it.key()) >= 0 || folderOf(it.key()) == commandFolder,
                     qPrintable(it.key() + QStringLiteral(" lies outside the layers")));
    }

    void noFileIncludesAHigherLayer()
    {
        QStringList wrong;
        for (auto it = tree.includes.cbegin(); it != tree.includes.cend(); ++it) {
            if (folderOf(it.key()) == commandFolder)
                continue;
            for (const QString &included : it.value()) {
                if (folderOf(included) == commandFolder)
                    wrong << QStringLiteral("%1 includes %2, a file of the vorlent command")
                                 .arg(it.key(), included);
                else if (layerOf(included) > layerOf(it.key()))
                    wrong << QStringLiteral("%1 (%2) includes %3 (%4)")
                                 .arg(it.key(), layerNames.value(layerOf(it.key())), included,
                                      layerNames.value(layerOf(included)));
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    void theCommandUsesOnlyItselfAndQtFreeKeys()
    {
        QStringList wrong;
        int commandFiles = 0;
        for (auto it = tree.includes.cbegin(); it != tree.includes.cend(); ++it) {
            if (folderOf(it.key()) != commandFolder)
                continue;
            ++commandFiles;
            if (tree.includeQt.contains(it.key()))
                wrong << it.key() + QStringLiteral(" includes Qt");
            for (const QString &included : it.value()) {
                QSet<QString> seen;
                if (folderOf(included) == commandFolder)
                    continue;
                if (folderOf(included) != sharedFolder)
                    wrong << QStringLiteral("%1 includes %2, outside %3/")
                                 .arg(it.key(), included, sharedFolder);
                else if (usesQt(tree, included, seen))
                    wrong
                        << QStringLiteral("%1 includes %2, which uses Qt").arg(it.key(), included);
            }
        }
        QVERIFY(commandFiles > 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    void noUnitsIncludeEachOther()
    {
        QHash<QString, QSet<QString>> uses;
        for (auto it = tree.includes.cbegin(); it != tree.includes.cend(); ++it) {
            const QString unit = unitOf(it.key());
            uses[unit];
            for (const QString &included : it.value()) {
                if (unitOf(included) != unit)
                    uses[unit].insert(unitOf(included));
            }
        }
        // Depth-first search; a unit met again while it is on the path closes a cycle.
        QHash<QString, int> state; // 1 on the path, 2 done
        QStringList path;
        QStringList cycles;
        std::function<void(const QString &)> visit = [&](const QString &unit) {
            state[unit] = 1;
            path << unit;
            for (const QString &next : std::as_const(uses[unit])) {
                if (state.value(next) == 1)
                    cycles << (path.mid(path.indexOf(next)) << next).join(QStringLiteral(" -> "));
                else if (state.value(next) == 0)
                    visit(next);
            }
            path.removeLast();
            state[unit] = 2;
        };
        QStringList units = uses.keys();
        units.sort();
        for (const QString &unit : std::as_const(units)) {
            if (state.value(unit) == 0)
                visit(unit);
        }
        QVERIFY2(cycles.isEmpty(), qPrintable(cycles.join(u'\n')));
    }

private:
    SourceTree tree;
};

QTEST_APPLESS_MAIN(TestLayering)
#include "tst_layering.moc"
