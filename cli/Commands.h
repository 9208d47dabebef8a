#pragma once

namespace korvelin::cli {

// Each command takes the arguments after its own name and returns the exit status.
int runStore(int argc, char** argv);
int runJoin(int argc, char** argv);

}  // namespace korvelin::cli
