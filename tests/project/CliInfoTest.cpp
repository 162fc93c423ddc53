/*
 * Runs the command-line tool at LODPREP_CLI as a separate process and checks its info output for
 * an OBJ fixture and a 3DS model, and its error handling for unreadable files, a missing argument
 * and an unknown command.
 */
#include "TestModels.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

namespace {

struct CliResult {
    int exitCode;
    QString out;
    QString err;
};

CliResult runCli(const QStringList& args)
{
    QProcess process;
    process.start(LODPREP_CLI, args);
    process.waitForFinished(60000);
    // A run that does not end normally reports -1, so a crash never passes as exit status 0 or 1;
    // the wait is capped at 60 seconds.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

TEST(CliInfo, PrintsTheFiguresOfATexturedObj)
{
    const CliResult r = runCli({"info", QString::fromStdString(testmodels::fixture("textured_box.obj"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("triangles: 12\n"));
    EXPECT_TRUE(r.out.contains("geometries: 1\n"));
    EXPECT_TRUE(r.out.contains("checker.png 32x16\n"));
    EXPECT_TRUE(r.out.contains("bounding sphere radius: 0.866025\n"));
}

TEST(CliInfo, PrintsTheFiguresOfAThreeDsModel)
{
    const CliResult r
        = runCli({"info", QString::fromStdString(testmodels::assimpModel("3DS/cube_with_diffuse_texture.3DS"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("triangles: 12\n"));
    EXPECT_TRUE(r.out.contains("test.png 512x512\n"));
}

TEST(CliInfo, UnreadableInputGivesOneErrorLineAndStatusOne)
{
    for (const char* name : {"missing.obj", "not_a_model.obj", "broken.osgt"}) {
        const CliResult r = runCli({"info", QString::fromStdString(testmodels::fixture(name))});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(r.out.isEmpty()) << name;
        // Exactly one newline on the error stream: one message line per failure.
        EXPECT_EQ(r.err.count('\n'), 1) << name << ": " << r.err.toStdString();
    }
    EXPECT_NE(runCli({"info"}).exitCode, 0);
    EXPECT_NE(runCli({"frobnicate"}).exitCode, 0);
}
