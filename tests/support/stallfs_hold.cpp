// pixhaul_stallfs_hold <source folder> <link>: for screenshots of a filespace that stops
// answering. Mounts the stalling filesystem over the source folder, makes every stat of the
// mount root hang, points the symbolic link <link> at the mount, prints "ready" and holds
// until its standard input closes; then removes the link and unmounts (releasing the hang).
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "support/stallfs.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pixhaul_stallfs_hold <source folder> <link>\n";
        return 2;
    }
    const std::filesystem::path link = argv[2];
    pixhaul::testing::StallFs fs(argv[1]);
    std::string why;
    if (!fs.mount(&why)) {
        std::cerr << "pixhaul_stallfs_hold: cannot mount: " << why << "\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::remove(link, ec);
    std::filesystem::create_directory_symlink(fs.mountPoint(), link, ec);
    if (ec) {
        std::cerr << "pixhaul_stallfs_hold: cannot link " << link << ": " << ec.message() << "\n";
        return 1;
    }
    fs.hang("", pixhaul::testing::StallFs::Op::Stat);
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    std::filesystem::remove(link, ec);
    fs.unmount();
    return 0;
}
