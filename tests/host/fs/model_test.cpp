// Long seeded runs of random operations against a model, on volumes small enough to fill up again and again.
// The model is strict: an operation that fails has no effect, except that bytes being overwritten may be old or new.
#include <map>
#include <random>

#include "base/format.h"
#include "fs/path.h"
#include "tests/host/fs/image.h"
#include "tests/support/files.h"

namespace fs_test {
namespace {

using enum fs::FsError;
using Outcome = std::optional<fs::FsError>;

constexpr int STEPS = 6000;
constexpr size_t OPEN_FILES = 8;
constexpr size_t LARGEST_WRITE = 1 << 21;

const std::vector<std::string> NAMES{
    "a",
    "README.TXT",
    "My Document.docx",
    "My Documents.docx",
    "çığ.txt",
    "şu.txt",
    ".profile",
    "x.tar.gz",
    "Öğrenci işleri için çok uzun bir dosya adı, yirmi altı birimden de uzun.metin",
    std::string(150, 'n'),
};

struct Item {
    bool directory;
    std::string contents = {};
    bool removed = false;
};

class Run {
public:
    Run(Image& image, unsigned seed) : image_(image), random_(seed), is_ext2_(image->kind() == "ext2") {
        items_["/"] = std::make_shared<Item>(true);
        (void)image->remove("/lost+found");
    }

    void step(bool with_faults) {
        static constexpr std::array OPERATIONS{&Run::create, &Run::create,   &Run::open,  &Run::write,
                                               &Run::write,  &Run::write,    &Run::write, &Run::read,
                                               &Run::remove, &Run::truncate, &Run::rename};
        // Now and then the disk stays broken for the rest of the operation, so that undoing it fails too.
        bool broken = false;
        const bool lasting = below(3) == 0;
        if (with_faults)
            image_.disk->fails = [&](auto) { return broken = (broken && lasting) || below(25) == 0; };
        (this->*OPERATIONS[below(OPERATIONS.size())])();
        image_.disk->fails = nullptr;
    }

    void remount() {
        ASSERT_TRUE(image_->flush());
        open_.clear();
        image_.unmount();
    }

    void compare_everything() {
        for (const auto& [path, item] : items_) {
            if (!item->directory) {
                ASSERT_TRUE(image_.get(path) == item->contents) << path;
                continue;
            }
            std::vector<std::string> names = image_.names(path);
            std::ranges::sort(names);
            ASSERT_EQ(names, children_of(path)) << path;
        }
    }

    void compare_extracted() {
        for (const auto& [path, item] : items_) {
            const std::string copy = (image_.folder / "out").string() + path;
            ASSERT_TRUE(item->directory ? std::filesystem::is_directory(copy)
                                        : base::as_text(support::read_file(copy)) == item->contents)
                << path;
        }
    }

    void remove_everything() {
        for (auto item = items_.rbegin(); item->first != "/"; ++item)
            ASSERT_TRUE(image_->remove(item->first)) << item->first;
    }

    std::map<Outcome, int> outcomes;

private:
    struct OpenFile {
        fs::NodeHandle node;
        std::shared_ptr<Item> item;
    };

    size_t below(size_t limit) { return random_() % limit; }
    std::string known_path() { return std::next(items_.begin(), below(items_.size()))->first; }
    std::string new_path() {
        const std::string parent = known_path();
        const bool suits = (items_[parent]->directory || below(10) == 0) && fs::components(parent).size() < 3;
        return fs::join(suits ? parent : "/", NAMES[below(NAMES.size())]);
    }

    std::vector<std::string> children_of(const std::string& directory) const {
        std::vector<std::string> names;
        for (const auto& [path, item] : items_) {
            if (path != "/" && fs::split(path)->parent == directory)
                names.emplace_back(fs::last_name(path));
        }
        return names;
    }

    Outcome parent_error(const std::string& path) {
        return items_[std::string{fs::split(path)->parent}]->directory ? Outcome{} : NotDirectory;
    }

    // Answers whether the operation took effect.
    bool agrees(Outcome actual, Outcome expected, std::string_view what) {
        ++outcomes[actual];
        const bool excused = (actual == NoSpace && !expected) || (actual == Io && image_.disk->fails);
        EXPECT_TRUE(excused || actual == expected) << what << ": " << testing::PrintToString(actual);
        return !actual;
    }

    void keep_open(fs::NodeHandle node, std::shared_ptr<Item> item) {
        if (item->directory)
            return;
        if (open_.size() == OPEN_FILES)
            open_.erase(open_.begin() + below(OPEN_FILES));
        open_.push_back({std::move(node), std::move(item)});
    }

    void forget(const std::string& path) {
        if (const auto entry = items_.extract(path))
            entry.mapped()->removed = true;
    }

    void create() {
        const std::string path = new_path();
        const bool directory = below(4) == 0;
        const auto node = image_->create(path, directory ? fs::Kind::Directory : fs::Kind::File, OWNER);
        if (agrees(error_of(node), items_.contains(path) ? Exists : parent_error(path), "create " + path))
            keep_open(*node, items_[path] = std::make_shared<Item>(directory));
    }

    void open() {
        const std::string path = known_path();
        if (const auto node = image_->open(path); agrees(error_of(node), {}, "open " + path))
            keep_open(*node, items_[path]);
    }

    void remove() {
        const std::string path = known_path();
        const Outcome expected = path == "/" ? InvalidPath : children_of(path).empty() ? Outcome{} : NotEmpty;
        if (agrees(error_of(image_->remove(path)), expected, "remove " + path))
            forget(path);
    }

    Outcome rename_error(const std::string& from, const std::string& to) {
        const bool directory = items_[from]->directory;
        if (directory && !is_ext2_)
            return NotSupported;
        if (parent_error(to) || from == to)
            return parent_error(to);
        if (fs::is_below(to, from))
            return InvalidPath;
        if (items_.contains(to) && items_[to]->directory != directory)
            return directory ? NotDirectory : IsDirectory;
        return children_of(to).empty() ? Outcome{} : NotEmpty;
    }

    void rename() {
        const std::string from = known_path();
        const std::string to = below(3) == 0 ? known_path() : new_path();
        if (from == "/" || to == "/")
            return;
        if (!agrees(error_of(image_->rename(from, to)), rename_error(from, to), "rename " + from + " " + to) ||
            from == to)
            return;

        forget(to);
        for (const auto& [path, item] : auto(items_)) {
            if (path == from || fs::is_below(path, from)) {
                items_.erase(path);
                items_[to + path.substr(from.size())] = item;
            }
        }
    }

    OpenFile* any_open() { return open_.empty() ? nullptr : &open_[below(open_.size())]; }
    static Outcome staleness(const OpenFile& file) { return file.item->removed ? NotFound : Outcome{}; }
    size_t any_length() {
        if (below(40) == 0)
            return below(LARGEST_WRITE);
        return below(4) == 0 ? below(80) * 4096 : below(size_t{1} << below(17));
    }

    void write() {
        const OpenFile* file = any_open();
        if (!file)
            return;

        std::string& contents = file->item->contents;
        const size_t offset = below(2) ? contents.size() : below(contents.size() + 20'000) & (below(2) ? ~4095 : ~0);
        std::string data(any_length(), 0);
        std::ranges::generate(data, [next = random_()]() mutable { return (next += 0x9E3779B9) >> 16; });

        const auto written = image_->write(*file->node, offset, base::as_bytes(data));
        if (agrees(error_of(written), staleness(*file), "write")) {
            EXPECT_TRUE(image_.disk->flushed);
            contents.resize(std::max<size_t>(contents.size(), offset + *written));
            contents.replace(offset, *written, data, 0, *written);
        } else if (written.error() == Io) {
            accept_torn_write(*file, offset, data);
        }
    }

    void accept_torn_write(const OpenFile& file, size_t offset, std::string_view data) {
        image_.disk->fails = nullptr;
        std::vector<uint8_t> now(data.size());
        now.resize(image_->read(*file.node, offset, now).value());
        for (size_t index = 0; index < now.size(); ++index) {
            if (now[index] == uint8_t(data[index]))
                file.item->contents.at(offset + index) = data[index];
        }
    }

    void read() {
        const OpenFile* file = any_open();
        if (!file)
            return;

        const std::string_view contents = file->item->contents;
        const size_t offset = below(contents.size() + 1);
        std::vector<uint8_t> buffer(any_length(), 0xEE);
        if (const auto count = image_->read(*file->node, offset, buffer);
            agrees(error_of(count), staleness(*file), "read"))
            EXPECT_TRUE(base::as_text(buffer).substr(0, *count) == contents.substr(offset, buffer.size()));
    }

    void truncate() {
        const OpenFile* file = below(4) == 0 ? any_open() : nullptr;
        if (file && agrees(error_of(image_->truncate(*file->node)), staleness(*file), "truncate"))
            file->item->contents.clear();
    }

    Image& image_;
    std::mt19937 random_;
    bool is_ext2_;
    std::map<std::string, std::shared_ptr<Item>> items_;
    std::vector<OpenFile> open_;
};

class Model : public testing::TestWithParam<Format> {
protected:
    void exercise(unsigned seed, bool with_faults) {
        Image image{GetParam()};
        fs_test::Run run{image, seed};
        for (int step = 1; step <= STEPS && !HasFailure(); ++step) {
            SCOPED_TRACE(step);
            run.step(with_faults);
            if (step % 200 == 0)
                run.compare_everything();
            if (step % 1000 == 0) {
                run.remount();
                ASSERT_TRUE(image.is_sound());
                run.compare_everything();
            }
        }
        EXPECT_GT(run.outcomes[NoSpace], 5);
        EXPECT_GT(run.outcomes[NotFound], 20);
        EXPECT_EQ(run.outcomes[Io] > 100, with_faults);

        run.compare_everything();
        if (!image.format.extract.empty()) {
            ASSERT_TRUE(image.run(image.format.extract));
            run.compare_extracted();
        }

        // Only the root directory may keep what it has grown by.
        run.remove_everything();
        EXPECT_GE(image->capacity()->free_bytes + 8192, Image { GetParam() } -> capacity()->free_bytes);
        EXPECT_TRUE(image.is_sound());
    }
};

TEST_P(Model, RandomOperations) {
    exercise(1, false);
}

TEST_P(Model, RandomOperationsOnAFailingDisk) {
    exercise(2, true);
}

INSTANTIATE_TEST_SUITE_P(, Model,
                         testing::Values(EXT2, EXT2_4K, EXT2_64K, EXT2_REVISION_0, FAT32_LARGE, FAT32_4K, EXFAT),
                         testing::PrintToStringParamName());

} // namespace
} // namespace fs_test
