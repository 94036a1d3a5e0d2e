// tessavar-hello-world: the smallest C++ program that prints a line, the yardstick of
// scripts/measure-start.sh for the CPU a tessavar-calc run costs as a whole process.
#include <iostream>

int main() { std::cout << "hello world\n"; }
