/*
 * Runs a benchmark program from set-up to exit code, calling the steps its Program supplies.
 * Control goes from prepare through registerAll and the benchmarks to summary, while side() wraps
 * each benchmark so that a throw becomes an entry in failures. A timer closes message boxes and
 * keeps their texts. Failures and kept texts both turn the exit code to 1, and cleanup runs even
 * when prepare threw.
 */
#include "benchmain.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>

namespace kovantu::bench {

namespace {

// Set by runProgram before anything is registered and read by the guard in side(), which has no
// Program to ask.
bool stopAfterFailure = false;
QStringList boxes;

} // namespace

benchmark::internal::Benchmark *side(const std::string &name, std::vector<std::string> keys,
                                     std::function<void(benchmark::State &)> run)
{
    return benchmark::RegisterBenchmark(name.c_str(), [keys = std::move(keys), run = std::move(run)](benchmark::State &state) {
        if (stopAfterFailure && !failures.empty()) {
            state.SkipWithError("not run: an earlier side failed its check");
            return;
        }
        try {
            run(state);
        } catch (const std::exception &ex) {
            // A throw may come halfway through, so timings already stored for the sides are
            // dropped and each key is marked failed.
            for (const std::string &key : keys) {
                perIteration.erase(key);
                failures[key] = ex.what();
            }
            if (!keys.empty())
                fail(state, keys.front().c_str(), QString::fromUtf8(ex.what()));
        }
    });
}

int runProgram(int argc, char **argv, const Program &program)
{
    std::unique_ptr<QCoreApplication> app;
    if (program.widgets) {
        // Must be set before the QApplication is built, which picks its platform then; a value
        // already in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The offscreen platform says this for every window shown; it says nothing about the run.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (!text.contains(QLatin1String("propagateSizeHints")))
                std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
        });
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // A failure box of a window would wait for a click forever: close it, keep its text, and let
    // the side's own check report the failure.
    QTimer closer;
    if (program.widgets) {
        QObject::connect(&closer, &QTimer::timeout, [] {
            // Polled from the event loop, so it also works while the box's own modal loop is
            // holding up the side.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->reject();
            }
        });
        closer.start(200);
    }
    stopAfterFailure = program.stopAfterFailure;
    int code = 0;
    try {
        if (program.prepare)
            program.prepare();
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "%s\n", ex.what());
        code = 1;
    }
    if (code == 0) {
        if (program.registerAll)
            program.registerAll();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        try {
            if (program.summary)
                program.summary();
        } catch (const std::exception &ex) {
            std::fprintf(stderr, "summary: %s\n", ex.what());
            code = 1;
        }
        printFailures();
        for (const QString &box : boxes)
            std::printf("  a message box came up: %s\n", qPrintable(box));
        if (!failures.empty() || !boxes.isEmpty())
            code = 1;
    }
    // Outside the code == 0 branch, since prepare may have failed after creating part of the
    // state.
    try {
        if (program.cleanup)
            program.cleanup();
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "clean-up: %s\n", ex.what());
        code = 1;
    }
    return code;
}

} // namespace kovantu::bench
