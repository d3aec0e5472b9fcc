#include "messages/design_scale.h"

#include <QtTest>

// The design scale both windows use: the kiosk's unbounded scale with the design area centred,
// and the desk's scale kept between 1 and its limit.
class TestDesignScale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scaleAndCentre_data();
    void scaleAndCentre();
    void places();
};

void TestDesignScale::scaleAndCentre_data() {
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("design");
    QTest::addColumn<double>("smallest");
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("left");
    const double none = std::numeric_limits<double>::infinity();
    // The height limits a wide screen: the design area is centred across the width.
    QTest::newRow("kiosk, wide screen")
        << QSize(1920, 1080) << QSize(1024, 768) << 0.0 << none << 1.40625 << 240.0;
    // The width limits a tall screen: the design area fills the width, room is left below.
    QTest::newRow("kiosk, tall screen")
        << QSize(1080, 1920) << QSize(1024, 768) << 0.0 << none << 1080 / 1024.0 << 0.0;
    QTest::newRow("kiosk, smaller than the design")
        << QSize(512, 384) << QSize(1024, 768) << 0.0 << none << 0.5 << 0.0;
    QTest::newRow("desk, at its design size")
        << QSize(885, 566) << QSize(885, 566) << 1.0 << 1.6 << 1.0 << 0.0;
    QTest::newRow("desk, beyond its limit")
        << QSize(1920, 1000) << QSize(885, 566) << 1.0 << 1.6 << 1.6 << (1920 - 885 * 1.6) / 2;
    QTest::newRow("desk, smaller than its design")
        << QSize(600, 400) << QSize(885, 566) << 1.0 << 1.6 << 1.0 << (600 - 885) / 2.0;
}

void TestDesignScale::scaleAndCentre() {
    QFETCH(QSize, shown);
    QFETCH(QSize, design);
    QFETCH(double, smallest);
    QFETCH(double, largest);
    QFETCH(double, s);
    QFETCH(double, left);
    const DesignScale scale(shown, design.width(), design.height(), smallest, largest);
    QCOMPARE(scale.s, s);
    QCOMPARE(scale.left, left);
}

void TestDesignScale::places() {
    const DesignScale kiosk(QSize(1920, 1080), 1024, 768);
    // x: 240 + 10 * 1.40625 = 254.06; y: 20 * 1.40625 = 28.1; 33 * 1.40625 = 46.4.
    QCOMPARE(kiosk.at(10, 20, 33, 33), QRect(254, 28, 46, 46));
    QCOMPARE(DesignScale::px(2.5), 3);
    QCOMPARE(DesignScale::px(2.49), 2);

    const DesignScale desk(QSize(1328, 849), 885, 566, 1.0, 1.6); // s = 1.5
    QCOMPARE(desk.length(12), 18);
    QCOMPARE(desk.length(0.1), 1); // a type size or height never vanishes
    // Inside a panel: across by the panel's own factor, down by the scale; no centring.
    QCOMPARE(desk.inPanel(QRect(52, 4, 153, 23), 2.0), QRect(104, 6, 306, 35));
    QCOMPARE(desk.inPanel(QRect(6, 8, 0, 0), 2.0), QRect(12, 12, 0, 0));
    // After a margin the left edge is rounded once: 12.25 + 2 * 1.125 = 14.5 gives 15, where
    // the margin and the place rounded each on its own would give 12 + 2.
    QCOMPARE(desk.inPanel(QRect(2, 4, 10, 6), 1.125, 12.25), QRect(15, 6, 11, 9));
}

QTEST_MAIN(TestDesignScale)
#include "tst_design_scale.moc"
