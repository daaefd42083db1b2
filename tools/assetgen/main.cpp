// kovalen-assetgen: draws the client's asset set, or a contact sheet of a drawn set.
//   kovalen-assetgen --manifest M --source DIR --fonts DIR --font-notice F --licence F --lame EXE --out DIR
//   kovalen-assetgen --contact-sheet OUT.png --manifest M --fonts DIR --in DIR
//   kovalen-assetgen --app-icons DIR

#include "appIcon.h"
#include "contactSheet.h"
#include "generator.h"
#include "manifest.h"
#include "painterKit.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

using namespace kv::assetgen;

// Picks one of three jobs by the options given. The icon job comes first because it needs neither
// manifest nor fonts; the other two share the loading of both. The exit code is 0 on success and 1
// after a message on stderr.
int main(int argc, char** argv)
{
    // Fonts and text painting in Qt need a QGuiApplication to exist first.
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    const QStringList names = {"manifest", "source", "fonts",         "font-notice", "licence",
                               "lame",     "out",    "contact-sheet", "in",          "app-icons"};
    for (const QString& n : names)
        cli.addOption(QCommandLineOption(n, n, "value"));
    // On an unknown option or a missing value, process() prints the error and ends the program
    // itself.
    cli.process(app);
    auto fail = [](const QString& why) {
        std::fprintf(stderr, "kovalen-assetgen: %s\n", qPrintable(why));
        return 1;
    };
    if (cli.isSet("app-icons")) {
        const QString error = writeAppIcons(cli.value("app-icons"));
        return error.isEmpty() ? 0 : fail(error);
    }
    for (const char* required : {"manifest", "fonts"})
        if (!cli.isSet(required))
            return fail(QString("--%1 is required").arg(required));

    QElapsedTimer clock;
    clock.start();
    // The fonts are registered before the jobs split, since both the sheet and the asset set draw
    // text.
    if (!registerRoboto(cli.value("fonts")))
        return fail("cannot load the Roboto fonts from " + cli.value("fonts"));
    QString error;
    const QList<ManifestEntry> manifest = loadManifest(cli.value("manifest"), &error);
    // An empty list is the loader's sign of failure, and error then holds the reason.
    if (manifest.isEmpty())
        return fail(error);

    if (cli.isSet("contact-sheet")) {
        error = writeContactSheet(manifest, cli.value("in"), cli.value("contact-sheet"));
        return error.isEmpty() ? 0 : fail(error);
    }
    for (const char* required : {"source", "font-notice", "licence", "lame", "out"})
        if (!cli.isSet(required))
            return fail(QString("--%1 is required").arg(required));
    // The fields are filled by position and are all strings, so a swapped pair would still
    // compile. The order must follow GeneratorOptions: out, source, fonts, notice, licence,
    // encoder.
    const GeneratorOptions options{cli.value("out"),         cli.value("source"),  cli.value("fonts"),
                                   cli.value("font-notice"), cli.value("licence"), cli.value("lame")};
    error = generate(manifest, options);
    if (!error.isEmpty())
        return fail(error);
    // The time includes loading the fonts and the manifest. The casts match the arguments to %lld.
    std::printf("kovalen-assetgen: %lld resources in %lld ms\n", static_cast<long long>(manifest.size()),
                static_cast<long long>(clock.elapsed()));
    return 0;
}
