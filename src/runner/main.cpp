#include "app_main.h"

int main(int argc, char** argv)
{
    return orvia::runApp(argc, argv);
}
