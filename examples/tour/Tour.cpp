// One story with all eight components. It needs no modem, sound card or screen: the calls are made
// on the embedded exchange, and on the virtual clock its minutes pass in moments.

#include <marvix/package/Devices.h>

#include "Story.h"

#include <iostream>

using namespace tour;

namespace {

void TakeTheTour(const Path& folder) {
    std::filesystem::create_directories(folder);
    const VirtualClock clock;
    const auto exchange = UseExchange();
    exchange->SetName(Ada, "Ada Lovelace");

    std::cout << "Marvix Tools " << PackageVersion << '\n';
    const Path message = CallTheOffice(folder);
    SendAFax(folder);
    SendTheMessageOn(message, folder);
    std::cout << "\nAll went as it should. The files are in "
              << std::filesystem::absolute(folder).string() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    return Command("A tour of the components, on the embedded exchange and the virtual clock.")
        .Argument("FOLDER", folder, "Where the tour leaves its files")
        .Does([&] { TakeTheTour(folder); })
        .Run(argc, argv);
}
