// The subcommands of quendra-catalog. Each takes the arguments after the
// program name (argv[0] is the subcommand's name) and returns the exit code.
#pragma once

namespace quendra {

int RunUpdateCommand(int argc, char** argv);
int RunServeCommand(int argc, char** argv);
int RunExportCommand(int argc, char** argv);

} // namespace quendra
