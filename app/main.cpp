#include <iostream>
int main() { std::cout << "pellumo\n"; return 0; }
