// The image viewer's rules without a screen: zoom steps, fitting, panning, status texts, the
// search for records with a picture, stored formats and the settings block.
#include "options/options_record.h"
#include "records/image_view_rules.h"

#include <QTest>
#include <array>

using namespace tovik;

// Registers FitMode with Qt's meta-type system, which addColumn<FitMode> and QFETCH need before
// FitMode can be a column type in the data rows.
Q_DECLARE_METATYPE(tovik::FitMode)

class TestImageViewerRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zoomSteps_data();
    void zoomSteps();
    void scaleOfAFittedPicture();
    void fitting_data();
    void fitting();
    void zoomedPictureIsCentred();
    void panningStopsAtTheEdges_data();
    void panningStopsAtTheEdges();
    void statusTexts();
    void nearestPictureRow_data();
    void nearestPictureRow();
    void storedFormats_data();
    void storedFormats();
    void settingsRoundTripInTheirBlock();
    void damagedSettingsReadSafely();
};

// Level 0 means no zoom level is chosen yet. The steps then start from the given scale percent and
// move to the nearest level strictly above or below it. A non-zero level ignores the scale and
// moves by one.
void TestImageViewerRules::zoomSteps_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("zoomIn");
    QTest::addColumn<int>("zoomOut");
    // Levels: 1=5 2=7 3=10 4=15 5=20 6=30 7=50 8=70 9=100 10=150 ... 17=5000 18=10000.
    QTest::newRow("real size") << 0 << 100 << 10 << 8;
    // 42 % lies between level 6 (30) and level 7 (50), so "+" gives 7 and "-" gives 6.
    QTest::newRow("fitted at 42 %") << 0 << 42 << 7 << 6;
    // A scale equal to a level's percent skips that level both ways: 50 is level 7, so "+" gives 8
    // and "-" gives 6.
    QTest::newRow("fitted exactly at 50 %") << 0 << 50 << 8 << 6;
    // No level lies below 5 %, so both steps from 3 % land on level 1.
    QTest::newRow("fitted below the smallest") << 0 << 3 << 1 << 1;
    // No level lies above 10000 %, so both steps from 20000 % land on level 18.
    QTest::newRow("fitted above the largest") << 0 << 20000 << 18 << 18;
    // Once a level is set, the scale argument (999 here) plays no part: level 10 goes to 11 or 9.
    QTest::newRow("a level goes one up or down") << 10 << 999 << 11 << 9;
    QTest::newRow("the largest level stays") << 18 << 0 << 18 << 17;
    QTest::newRow("the smallest level stays") << 1 << 0 << 2 << 1;
}

// QTEST compares each result with the column of that name in the current row.
void TestImageViewerRules::zoomSteps() {
    QFETCH(int, level);
    QFETCH(int, scale);
    QTEST(zoomInLevel(level, scale), "zoomIn");
    QTEST(zoomOutLevel(level, scale), "zoomOut");
}

// "+" from real size shows 150 %, "-" 70 %; the limits are 5 and 10000.
void TestImageViewerRules::scaleOfAFittedPicture() {
    // Real size counts as 100 %. From the table, "+" from 100 gives level 10 (150) and "-" gives
    // level 8 (70). Only 100 satisfies both results here.
    QCOMPARE(zoomPercent(zoomInLevel(0, currentScalePercent(FitMode::RealSize, 37, 800))), 150);
    QCOMPARE(zoomPercent(zoomOutLevel(0, currentScalePercent(FitMode::RealSize, 37, 800))), 70);
    // The fitted scale is the percent rounded to nearest: 333 of 1000 is 33.3, giving 33, and 1005
    // of 1000 is 100.5, giving 101.
    QCOMPARE(currentScalePercent(FitMode::Proportional, 333, 1000), 33);
    QCOMPARE(currentScalePercent(FitMode::Stretch, 1005, 1000), 101);
    QCOMPARE(zoomPercent(1), 5);
    QCOMPARE(zoomPercent(kZoomLevels), 10000);
    // Any level outside 1..kZoomLevels gives 0, and zoomText turns that 0 into an empty string.
    QCOMPARE(zoomPercent(0), 0);
    QCOMPARE(zoomPercent(kZoomLevels + 1), 0);
}

void TestImageViewerRules::fitting_data() {
    QTest::addColumn<FitMode>("mode");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QRect>("expected");
    // The picture is centred in the panel: x = (400 - 100) / 2 = 150 and y = (300 - 50) / 2 = 125.
    QTest::newRow("real size, smaller, centred")
        << FitMode::RealSize << QSize(100, 50) << QSize(400, 300) << QRect(150, 125, 100, 50);
    // A larger picture is centred in the same way, so its origin goes negative: (400 - 600) / 2 =
    // -100 and (300 - 500) / 2 = -100.
    QTest::newRow("real size, larger, centred past the edges")
        << FitMode::RealSize << QSize(600, 500) << QSize(400, 300) << QRect(-100, -100, 600, 500);
    QTest::newRow("stretch fills the panel")
        << FitMode::Stretch << QSize(100, 50) << QSize(400, 300) << QRect(0, 0, 400, 300);
    // 400 wide gives 200 high, which fits: one pixel off the height.
    QTest::newRow("proportional, wide picture")
        << FitMode::Proportional << QSize(100, 50) << QSize(400, 300) << QRect(0, 50, 400, 199);
    // 400 wide would be 800 high: the height rules, 300 high is 150 wide.
    QTest::newRow("proportional, tall picture")
        << FitMode::Proportional << QSize(50, 100) << QSize(400, 300) << QRect(125, 0, 150, 299);
    // The height rules here. The width is 100 * 3 / 7 = 42.86, rounded to 43, and x = (400 - 43) /
    // 2 = 178.5, kept as 178.
    QTest::newRow("proportional, rounded width")
        << FitMode::Proportional << QSize(3, 7) << QSize(400, 100) << QRect(178, 0, 43, 99);
    // An empty picture size gives an empty rectangle, not a fitted one.
    QTest::newRow("no picture") << FitMode::Proportional << QSize() << QSize(400, 300) << QRect();
}

void TestImageViewerRules::fitting() {
    QFETCH(FitMode, mode);
    QFETCH(QSize, picture);
    QFETCH(QSize, panel);
    QTEST(fittedRect(mode, picture, panel), "expected");
}

void TestImageViewerRules::zoomedPictureIsCentred() {
    // 200 x 100 at 150 % is 300 x 150, centred at ((400 - 300) / 2, (300 - 150) / 2) = (50, 75).
    QCOMPARE(zoomedRect(QSize(200, 100), 150, QSize(400, 300)), QRect(50, 75, 300, 150));
    // 3 at 50 % is 1.5, which becomes 2, and the origin is (10 - 2) / 2 = 4 on both axes.
    QCOMPARE(zoomedRect(QSize(3, 3), 50, QSize(10, 10)), QRect(4, 4, 2, 2));
}

// Each step moves the picture by a quarter of the panel. Positive right moves it right and
// positive down moves it down. Each edge is then clamped so that no empty gap opens inside the
// panel.
void TestImageViewerRules::panningStopsAtTheEdges_data() {
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("down");
    QTest::addColumn<QRect>("expected");
    // Panel 400 x 300: a quarter is 100 across and 75 down.
    const QRect big(-300, -200, 1000, 700);
    QTest::newRow("one step right") << big << 1 << 0 << QRect(-200, -200, 1000, 700);
    QTest::newRow("one step up") << big << 0 << -1 << QRect(-300, -275, 1000, 700);
    // Four steps right would give x = -300 + 400 = 100. x is clamped to 0 so that the left edge
    // stays at the panel's left side.
    QTest::newRow("left edge never passes 0") << big << 4 << 0 << QRect(0, -200, 1000, 700);
    // Nine steps left would give -1200. x is clamped to 400 - 1000 = -600, which puts the right
    // edge on the panel's right side.
    QTest::newRow("right edge never passes the panel")
        << big << -9 << 0 << QRect(-600, -200, 1000, 700);
    // -200 - 9 * 75 = -875, clamped to 300 - 700 = -400.
    QTest::newRow("bottom edge never passes the panel")
        << big << 0 << -9 << QRect(-300, -400, 1000, 700);
    // The picture is only 100 high, which is no more than the panel's 300, so a vertical step
    // leaves its y untouched.
    QTest::newRow("a side no larger than the panel stays")
        << QRect(-300, 100, 1000, 100) << 0 << 3 << QRect(-300, 100, 1000, 100);
}

void TestImageViewerRules::panningStopsAtTheEdges() {
    QFETCH(QRect, picture);
    QFETCH(int, right);
    QFETCH(int, down);
    // The panel is 400 x 300 in every row, which fixes the step sizes used in the data.
    QTEST(pannedRect(picture, QSize(400, 300), right, down), "expected");
}

void TestImageViewerRules::statusTexts() {
    QCOMPARE(pictureBytesText(48213), QStringLiteral("48213 bytes"));
    // The flag picks the colour count shown after the size: false gives "16M" and true gives
    // "256".
    QCOMPARE(pictureFormatText(QSize(640, 480), false), QStringLiteral("640 x 480  16M"));
    QCOMPARE(pictureFormatText(QSize(16, 16), true), QStringLiteral("16 x 16  256"));
    // Level 10 is 150 %. Level 0 has no percent, so it gives no text at all.
    QCOMPARE(zoomText(10), QStringLiteral("150 %"));
    QCOMPARE(zoomText(0), QString());
    // The name takes the place of the "%s" in the caption format, and the result follows the
    // "Image Viewer: " prefix.
    QCOMPARE(imageViewerCaption(QStringLiteral("[Protected Sites: %s]"), QStringLiteral("Bank")),
             QStringLiteral("Image Viewer: [Protected Sites: Bank]"));
    // A name holding the marker itself is shown as it is.
    QCOMPARE(imageViewerCaption(QStringLiteral("[Groups: %s]"), QStringLiteral("50%s off")),
             QStringLiteral("Image Viewer: [Groups: 50%s off]"));
}

// The search starts next to the starting row, not at it. It moves in the given direction and
// returns no value when no row with a picture lies that way.
void TestImageViewerRules::nearestPictureRow_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("expected"); // -1: none
    // Rows 0..5; pictures in rows 1 and 4.
    QTest::newRow("forward skips rows without") << 1 << 1 << 4;
    QTest::newRow("backward skips rows without") << 4 << -1 << 1;
    QTest::newRow("none after the last with a picture") << 4 << 1 << -1;
    QTest::newRow("none before the first with a picture") << 1 << -1 << -1;
    QTest::newRow("from a row without, forward") << 2 << 1 << 4;
    QTest::newRow("at the last row") << 5 << 1 << -1;
}

void TestImageViewerRules::nearestPictureRow() {
    QFETCH(int, from);
    QFETCH(int, direction);
    QFETCH(int, expected);
    // std::array::at throws on an index out of range, so a call for a row outside 0..5 fails the
    // test instead of reading past the array.
    const std::array<bool, 6> pictures = {false, true, false, false, true, false};
    const std::optional<int> row = tovik::nearestPictureRow(from, direction, 6, [&pictures](int r) {
        return pictures.at(static_cast<std::size_t>(r));
    });
    // value_or maps "no row" to -1, which matches the marker used in the expected column.
    QCOMPARE(row.value_or(-1), expected);
}

// The format is found from the signature bytes at the start of the data. An empty format means
// none matched, and then the suffix and the save filter fall back to JPEG.
void TestImageViewerRules::storedFormats_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("filter");
    const QString jpeg = QStringLiteral("JPEG images (*.jpg *.jpeg)");
    // The explicit sizes keep every byte, including embedded zero bytes such as those in the tiff
    // and webp rows. Without a size, the array would end at the first zero byte.
    QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0rest", 8) << QByteArray("jpeg")
                          << QStringLiteral("jpg") << jpeg;
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\nrest", 12) << QByteArray("png")
                         << QStringLiteral("png") << QStringLiteral("PNG images (*.png)");
    QTest::newRow("gif") << QByteArray("GIF89a..") << QByteArray("gif") << QStringLiteral("gif")
                         << QStringLiteral("GIF images (*.gif)");
    QTest::newRow("bmp") << QByteArray("BM......") << QByteArray("bmp") << QStringLiteral("bmp")
                         << QStringLiteral("BMP images (*.bmp)");
    QTest::newRow("tiff") << QByteArray("II*\0....", 8) << QByteArray("tiff")
                          << QStringLiteral("tif") << QStringLiteral("TIFF images (*.tif)");
    QTest::newRow("webp") << QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16) << QByteArray("webp")
                          << QStringLiteral("webp") << QStringLiteral("WEBP images (*.webp)");
    QTest::newRow("unknown is offered as JPEG")
        << QByteArray("plain text") << QByteArray() << QStringLiteral("jpg") << jpeg;
    // Two bytes are too few to match any signature, so the input is treated as unknown.
    QTest::newRow("too short for a signature")
        << QByteArray("\xFF\xD8", 2) << QByteArray() << QStringLiteral("jpg") << jpeg;
}

void TestImageViewerRules::storedFormats() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QCOMPARE(storedPictureFormat(bytes), format);
    // The format name and the file suffix can differ: "jpeg" gives "jpg" and "tiff" gives "tif".
    QTEST(pictureSuffix(format), "suffix");
    QTEST(pictureSaveFilter(format), "filter");
}

void TestImageViewerRules::settingsRoundTripInTheirBlock() {
    OptionsRecord options;
    // Marks a byte outside the viewer's block so the test can show that writing the settings
    // leaves the rest of the record alone.
    options.bytes().front() = 0xAA; // outside the block: must stay
    ImageViewerSettings settings;
    settings.saved = true;
    settings.maximized = true;
    settings.bounds = QRect(-20, 35, 1024, 700);
    settings.fitMode = FitMode::Proportional;
    settings.fullScreen = true;
    // bytes(opt::imageViewer) gives the settings block inside the record, so the write lands in
    // place.
    settings.write(options.bytes(opt::imageViewer));
    const ImageViewerSettings read = ImageViewerSettings::read(options.bytes(opt::imageViewer));
    QVERIFY(read.saved);
    QVERIFY(read.maximized);
    QCOMPARE(read.bounds, settings.bounds);
    QCOMPARE(read.fitMode, FitMode::Proportional);
    QVERIFY(read.fullScreen);
    // The layout is fixed: marker, state 2, left as a little-endian int32 at offset 2.
    const QByteArray block = options.get(opt::imageViewer);
    // Offset 0 holds the marker, which is set because saved is true.
    QCOMPARE(static_cast<quint8>(block.at(0)), quint8(1));
    QCOMPARE(static_cast<quint8>(block.at(1)), quint8(2));
    // -20 as a little-endian int32 is EC FF FF FF.
    QCOMPARE(block.mid(2, 4), QByteArray("\xEC\xFF\xFF\xFF", 4));
    // Offset 18 holds the fitting mode, and Proportional is stored as 2.
    QCOMPARE(static_cast<quint8>(block.at(18)), quint8(2));
    QCOMPARE(options.bytes().front(), std::uint8_t(0xAA));
    // The print dialog's block stays all zeros, so the write did not spill into a neighbouring
    // block.
    QCOMPARE(options.get(opt::imagePrintDialog), QByteArray(opt::imagePrintDialog.length, '\0'));
}

void TestImageViewerRules::damagedSettingsReadSafely() {
    OptionsRecord options;
    // A fresh record has a zero marker, so nothing reads as saved.
    QVERIFY(!ImageViewerSettings::read(options.bytes(opt::imageViewer)).saved);
    QByteArray block(opt::imageViewer.length, '\0');
    block[0] = 1;
    block[18] = 9; // no such fitting mode
    options.set(opt::imageViewer, block);
    const ImageViewerSettings read = ImageViewerSettings::read(options.bytes(opt::imageViewer));
    QVERIFY(read.saved);
    // A mode byte with no matching FitMode is read as RealSize, while the marker still makes the
    // settings count as saved.
    QCOMPARE(read.fitMode, FitMode::RealSize);
}

QTEST_GUILESS_MAIN(TestImageViewerRules)
#include "tst_image_viewer_rules.moc"
