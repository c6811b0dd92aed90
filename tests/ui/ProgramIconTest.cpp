// The program's icon found in hicolor without the theme's index: the same sizes from the same
// files as the theme lookup finds on a tree laid out as the package lays it out.

#include "ui/ProgramIcon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace rendo {
namespace {

class ProgramIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_first.isValid() && m_second.isValid());
        m_savedPaths = QIcon::themeSearchPaths();
        m_savedTheme = QIcon::themeName();
        QIcon::setThemeSearchPaths({m_first.path(), m_second.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_savedPaths);
        QIcon::setThemeName(m_savedTheme);
    }
    // A PNG of SIZE pixels, filled with COLOUR, at NxN/apps/NAME.png of the hicolor tree in ROOT,
    // with the theme's index naming the folders of the given sizes.
    static void WriteIcon(const QTemporaryDir& root, int size, Qt::GlobalColor colour, const char* name = "rendo-test")
    {
        const QString folder = root.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
        ASSERT_TRUE(QDir().mkpath(folder));
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder + QStringLiteral("/%1.png").arg(QString::fromLatin1(name))));
    }
    static void WriteIndex(const QTemporaryDir& root, const QList<int>& sizes)
    {
        QStringList folders;
        QString sections;
        for (const int size : sizes) {
            folders << QStringLiteral("%1x%1/apps").arg(size);
            sections += QStringLiteral("[%1x%1/apps]\nSize=%1\nContext=Applications\nType=Threshold\n\n").arg(size);
        }
        QFile index(root.filePath(QStringLiteral("hicolor/index.theme")));
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("hicolor"))));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(QStringLiteral("[Icon Theme]\nName=Hicolor\nDirectories=%1\n\n%2")
                        .arg(folders.join(QLatin1Char(',')), sections)
                        .toUtf8());
    }

    QTemporaryDir m_first;
    QTemporaryDir m_second;
    QStringList m_savedPaths;
    QString m_savedTheme;
};

TEST_F(ProgramIconTest, FindsWhatTheThemeFinds)
{
    // 16 and 48 in the first path, 256 in the second; 32 is nowhere; another name's file is not taken.
    WriteIcon(m_first, 16, Qt::red);
    WriteIcon(m_first, 48, Qt::green);
    WriteIcon(m_second, 256, Qt::blue);
    WriteIcon(m_second, 32, Qt::yellow, "another-program");
    WriteIndex(m_first, {16, 32, 48, 256});
    WriteIndex(m_second, {16, 32, 48, 256});

    const QIcon found = ProgramIcon(QStringLiteral("rendo-test"));
    const QIcon themed = QIcon::fromTheme(QStringLiteral("rendo-test"));
    ASSERT_FALSE(themed.isNull());
    QList<QSize> foundSizes = found.availableSizes();
    QList<QSize> themedSizes = themed.availableSizes();
    const auto byWidth = [](const QSize& a, const QSize& b) { return a.width() < b.width(); };
    std::sort(foundSizes.begin(), foundSizes.end(), byWidth);
    std::sort(themedSizes.begin(), themedSizes.end(), byWidth);
    EXPECT_EQ(foundSizes, themedSizes);
    EXPECT_EQ(foundSizes, (QList<QSize>{{16, 16}, {48, 48}, {256, 256}}));
    for (const QSize& size : foundSizes) {
        EXPECT_EQ(found.pixmap(size).toImage().pixel(0, 0), themed.pixmap(size).toImage().pixel(0, 0)) << size.width();
    }
    EXPECT_EQ(found.pixmap(QSize(256, 256)).toImage().pixel(0, 0), QColor(Qt::blue).rgba());
}

TEST_F(ProgramIconTest, NothingInstalledGivesANullIcon)
{
    WriteIcon(m_first, 16, Qt::red, "another-program");
    EXPECT_TRUE(ProgramIcon(QStringLiteral("rendo-test")).isNull());
}

} // namespace
} // namespace rendo
