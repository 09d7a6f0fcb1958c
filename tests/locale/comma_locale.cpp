// Linked into every test program. When POS_TEST_LOCALE names a locale (the comma-decimal runs of
// tests/CMakeLists.txt), the C library and Qt's default locale are set to it as soon as the application
// object exists, the way a desktop in that language starts the program. A locale that is not installed
// stops the run: a test that silently ran under "C" would prove nothing.
#include <QCoreApplication>
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

void apply_test_locale()
{
    const QByteArray name = qgetenv("POS_TEST_LOCALE");
    if (name.isEmpty()) return;
    if (!std::setlocale(LC_ALL, name.constData())) {
        std::fprintf(stderr, "locale %s is not installed (Debian: locales-all)\n", name.constData());
        std::exit(2);
    }
    // System messages (strerror) stay in English, so tests can compare them.
    std::setlocale(LC_MESSAGES, "C");
    const QLocale qt_locale(QString::fromLatin1(name.left(name.indexOf('.'))));
    if (qt_locale.decimalPoint() != QStringLiteral(",") || std::localeconv()->decimal_point[0] != ',') {
        std::fprintf(stderr, "locale %s does not write a decimal comma\n", name.constData());
        std::exit(2);
    }
    QLocale::setDefault(qt_locale);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(apply_test_locale)
