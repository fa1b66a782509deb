// Every finding of the checkers, with the line that reports it and what a repair does about it. A checker reports
// only what is listed here, so this is the whole of what `fsck` can say about a volume.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fs/check_report.h"

namespace fs::findings {

using std::size_t;
using std::uint16_t;
using std::uint32_t;
using std::uint64_t;
using std::uint8_t;
using Name = std::string; // as shown, made printable

// ext2. Inodes and blocks are given by number, directories by their inode.
namespace ext2 {

// The passes.
inline constexpr Finding<> TREE_PASS{"1/4 dizin ağacı taranıyor", "-"};
inline constexpr Finding<> UNATTACHED_PASS{"2/4 bağlantısız inode'lar aranıyor", "-"};
inline constexpr Finding<> LINKS_PASS{"3/4 bağlantı sayıları ve bloklar denetleniyor", "-"};
inline constexpr Finding<> BITMAPS_PASS{"4/4 bit eşlemleri ve boş alan sayaçları denetleniyor", "-"};

// The superblock and the group descriptors.
inline constexpr Finding<uint64_t> SUPERBLOCK_FROM_COPY{
    "süper blok yedeğiyle uyuşmuyor; blok {} üzerindeki yedek alındı", "the copy is written over the primary"};
inline constexpr Finding<> STRAY_JOURNAL{"süper blok günlüksüz bir birimde günlük gösteriyor",
                                         "the fields are cleared"};
inline constexpr Finding<> FEATURES_ON_REVISION_0{"süper blok: sürüm 0 birimde özellik alanları dolu",
                                                  "the three feature fields are cleared, as this revision has none"};
// A checker that does not know what a feature asks of the volume could take what it keeps for damage: the volume is
// declined by the features' names, looked at no further and left as it is.
inline constexpr Finding<std::string> UNKNOWN_COMPATIBLE_FEATURES{
    "süper blok: bilinmeyen uyumlu özellikler {}; birim denetlenmedi", "none: the volume is left as it is"};
inline constexpr Finding<std::string> UNKNOWN_READ_ONLY_FEATURES{
    "süper blok: bilinmeyen salt okunur özellikler {}; birim salt okunur, denetlenmedi",
    "none: the volume is left as it is, and is not written either"};
inline constexpr Finding<> LARGE_FILE_FEATURE_LOST{
    "süper blok: 2 GiB'den büyük dosya var ama büyük dosya özelliği işaretli değil",
    "the large-file feature is set; a volume of revision 0, which has no features, becomes revision 1 first"};
inline constexpr Finding<> SPARSE_FEATURE_LOST{
    "süper blok: yedekler yalnız seyrek gruplarda ama seyrek özelliği işaretli değil",
    "the sparse feature is set, so the blocks of the groups without a copy stay with their files"};
inline constexpr Finding<uint32_t, uint32_t> INODE_COUNT_FROM_GROUPS{
    "süper blok: inode sayısı {} (olması gereken {})", "the count of the groups' inode tables is written"};
inline constexpr Finding<uint32_t, uint32_t> INODES_PER_GROUP_FROM_COUNT{
    "süper blok: gruptaki inode sayısı {} (olması gereken {})",
    "the inode count's share is written, where group 0's table and inode bitmap bear it out and not the stored one"};
inline constexpr Finding<uint32_t, uint32_t> FIRST_INODE_FROM_VOLUME{
    "süper blok: ilk inode {} (olması gereken {})",
    "the classic first inode is written, where the stored one is impossible or the root names an inode below it"};
inline constexpr Finding<uint16_t> DESCRIPTOR_SIZE_CLEARED{
    "süper blok: tanım boyu {} geçersiz",
    "0 is written: the descriptors of a volume without 64-bit blocks are 32 bytes"};
inline constexpr Finding<uint16_t, uint16_t> RESERVED_DESCRIPTORS_FROM_VOLUME{
    "süper blok: ayrılmış tanım bloğu sayısı {} (olması gereken {})",
    "0 is written where the volume cannot grow; on one group, the count that the resize inode lists"};
inline constexpr Finding<std::string_view> BAD_SUPERBLOCK{
    "süper blok bozuk: {}", "none: without a copy to take, what the rest of the volume needs cannot be known"};
// Why a volume is not mounted, and so not checked either; the geometry's flaws are given as BAD_SUPERBLOCK.
inline constexpr Finding<std::string> UNKNOWN_INCOMPATIBLE_FEATURES{
    "süper blok: bilinmeyen uyumsuz özellikler {}; birim bağlanmadı",
    "none: what these features change in the layout is not known here"};
inline constexpr Finding<> JOURNAL_NOT_REPLAYED{
    "süper blok: günlükte işlenmemiş kayıtlar var; birim bağlanmadı",
    "none: the journal must be replayed first (e2fsck does), and this system does not replay one"};
inline constexpr Finding<> UNREADABLE_SUPERBLOCK{"süper blok okunamadı", "none: the disk does not give it"};
inline constexpr Finding<uint32_t> UNREADABLE_DESCRIPTOR{"grup {}: tanımı okunamadı",
                                                         "none: the disk does not give it"};
inline constexpr Finding<uint32_t> BAD_DESCRIPTOR{
    "grup {}: tanımı bozuk", "its bitmaps and inode table are taken from the first copy of the table, or "
                             "else put next to the other two where the layout "
                             "has them; the bitmaps are then counted afresh"};
inline constexpr Finding<uint32_t> DESCRIPTOR_FROM_COPY{"grup {}: tanımı yedekten alındı", "(said after the repair)"};
inline constexpr Finding<uint32_t> DESCRIPTOR_FROM_LAYOUT{"grup {}: bit eşlemleri ve inode tablosu yerlerine konuldu",
                                                          "(said after the repair)"};
inline constexpr Finding<uint32_t> DESCRIPTOR_UNUSED_FIELDS{
    "grup {}: tanımın kullanılmayan alanları dolu",
    "the marks of a group not yet written and its count of unused inodes are cleared; checksums left by a feature "
    "the volume no longer has are kept"};

// Inode records and the blocks they claim.
inline constexpr Finding<uint32_t> RESERVED_NOT_EMPTY{"inode {}: ayrılmış inode boş değil", "the record is cleared"};
inline constexpr Finding<uint32_t> BAD_BLOCKS_LIST{"inode {}: bozuk blok listesi geçersiz, boşaltıldı",
                                                   "the record is cleared"};
inline constexpr Finding<uint32_t, uint16_t> ROOT_NOT_DIRECTORY{"inode {}: türü {:o}, ama kök dizin",
                                                                "the type becomes directory"};
inline constexpr Finding<uint32_t> ROOT_LOST{"inode {}: kök dizin bozuk",
                                             "an empty root is made; what it named goes to /lost+found"};
inline constexpr Finding<uint32_t, uint16_t> UNKNOWN_TYPE{"inode {}: geçersiz tür {:o}, silindi",
                                                          "the inode is cleared and its names removed"};
inline constexpr Finding<uint32_t, uint16_t> LOST_DIRECTORY_TYPE{"inode {}: türü {:o}, ama bir dizin",
                                                                 "the type becomes directory"};
inline constexpr Finding<uint32_t> BROKEN_LINK{"inode {}: sembolik bağ bozuk, silindi",
                                               "the inode is cleared and its names removed"};
inline constexpr Finding<uint32_t> LIVE_WITH_DELETION_TIME{"inode {}: kullanımda ama silinme zamanı var",
                                                           "the deletion time is cleared"};
inline constexpr Finding<uint32_t> FREE_WITHOUT_DELETION_TIME{"inode {}: silinmiş ama silinme zamanı yok",
                                                              "the deletion time is set"};
inline constexpr Finding<uint32_t> ON_BROKEN_ORPHAN_LIST{"inode {}: bozuk yetim listesinde",
                                                         "the deletion time is set"};
inline constexpr Finding<uint32_t, uint32_t> BAD_POINTERS{"inode {}: {} geçersiz blok işaretçisi",
                                                          "the pointers are cleared"};
inline constexpr Finding<uint32_t, uint32_t> DIRECTORY_TOO_LARGE{
    "inode {}: dizin 2 GiB'den öteye {} blok gösteriyor",
    "the pointers are cleared, as e2fsck clears them, so that no repair fills the holes before them"};
inline constexpr Finding<uint32_t, uint32_t, uint32_t> BAD_FLAGS{
    "inode {}: geçersiz bayraklar {:x} (olması gereken {:x})", "the flags become the second value"};
inline constexpr Finding<uint32_t> UNUSED_FIELDS{"inode {}: kullanılmayan alanlar dolu", "the fields are cleared"};
inline constexpr Finding<uint32_t, uint32_t, uint64_t> WRONG_SECTORS{
    "inode {}: ayrılmış alan {} sektör (olması gereken {})", "the count becomes the second value"};
inline constexpr Finding<uint32_t, uint64_t, uint64_t> WRONG_SIZE{"inode {}: boyut {} (olması gereken {})",
                                                                  "the size becomes the second value"};
inline constexpr Finding<uint32_t, uint32_t> SIZE_HIGH{"inode {}: boyutun yüksek yarısı {}", "the field is cleared"};
inline constexpr Finding<uint32_t, uint32_t> SHARED_BLOCK{
    "blok {} birden fazla yerde kullanılıyor (inode {})",
    "the first claim keeps the block and this one gets a copy; a bitmap or inode table as indirect block is let go of"};
inline constexpr Finding<uint32_t, uint32_t> NOT_POINTERS{
    "inode {}: blok {} işaretçi bloğu değil",
    "the pointer to it is cleared: most of its entries can be no block of the volume"};
inline constexpr Finding<uint32_t, uint32_t, uint32_t> ATTRIBUTE_REFERENCES{"blok {}: {} başvuru (olması gereken {})",
                                                                            "the count becomes the second value"};
inline constexpr Finding<> ATTRIBUTES_WITHOUT_FEATURE{"süper blok: öznitelik blokları var ama özelliği işaretli değil",
                                                      "the attribute feature is set, so the blocks are kept"};
inline constexpr Finding<uint32_t> BAD_JOURNAL{"inode {}: günlük bozuk",
                                               "the journal inode is cleared and the volume no longer has a journal"};
inline constexpr Finding<uint32_t, uint32_t> JOURNAL_USERS_DAMAGED{
    "inode {}: günlüğün süper bloğu {} kullanıcı gösteriyor; ikinci sürüm alanları bozuk",
    "the fields that the second version adds are cleared, as e2fsck clears them; the journal stays"};
inline constexpr Finding<uint32_t, uint32_t> JOURNAL_UNKNOWN_FEATURES{
    "inode {}: günlükte bilinmeyen özellikler {:x}; onarılmadı",
    "none: how such a journal is replayed is not known here, and e2fsck stops there too"};
inline constexpr Finding<uint32_t> BAD_RESIZE_INODE{"inode {}: boyut değiştirme inode'u bozuk",
                                                    "the inode is made again"};

// The directory tree.
inline constexpr Finding<uint32_t, uint64_t> MISSING_DIRECTORY_BLOCK{"inode {}: dizin bloğu {} eksik",
                                                                     "an empty block is added"};
inline constexpr Finding<uint32_t> UNREADABLE_DIRECTORY{
    "inode {}: dizin okunamadı (bozuk)", "none: what it may name is neither moved nor given a lower link count"};
inline constexpr Finding<uint32_t, uint64_t, size_t> BAD_FREE_RECORD{
    "inode {}: dizin bloğu {} konum {}: bozuk boş kayıt", "its name length is cleared"};
inline constexpr Finding<uint32_t, uint64_t, size_t> BAD_RECORD_LENGTH{
    "inode {}: dizin bloğu {} konum {}: bozuk kayıt uzunluğu",
    "the records that follow soundly from some place on are kept, and the bad one reaches to them; without such a "
    "place "
    "the record before it reaches to the end of the block, and the names cut off go to /lost+found"};
inline constexpr Finding<uint32_t, uint64_t> RECORDS_SHORT_OF_END{
    "inode {}: dizin bloğu {} kayıtları blok sonuna varmıyor", "the last record reaches to the end of the block"};
inline constexpr Finding<uint32_t> NO_ROOM_FOR_DOTS{"inode {}: '.' ve '..' kayıtlarına yer yok",
                                                    "the block starts again with '.' and '..'"};
inline constexpr Finding<uint32_t, std::string_view> BAD_DOT{
    "inode {}: '{}' kaydının türü, dolgusu ya da uzunluğu bozuk",
    "the record is written again, only as long as it needs"};
inline constexpr Finding<uint32_t, std::string_view> MISSING_DOT{"inode {}: '{}' kaydı yok", "the record is written"};
inline constexpr Finding<uint32_t, std::string_view, uint32_t, uint32_t> WRONG_DOT{
    "inode {}: '{}' inode {} gösteriyor (olması gereken {})", "the record names the second inode"};
inline constexpr Finding<uint32_t, Name, uint32_t> EMPTY_NAME{"inode {}: '{}' ({}) adı boş", "the entry is removed"};
inline constexpr Finding<uint32_t, Name, uint32_t> BAD_NAME{"inode {}: '{}' ({}) adı geçersiz", "the entry is removed"};
inline constexpr Finding<uint32_t, Name, uint32_t> MISPLACED_DOT{"inode {}: '{}' ({}) yersiz", "the entry is removed"};
inline constexpr Finding<uint32_t, Name, uint32_t> SECOND_NAME{"inode {}: '{}' ({}) ikinci kez",
                                                               "the entry is removed"};
inline constexpr Finding<uint32_t, Name, uint32_t> INODE_BEYOND_END{"inode {}: '{}' geçersiz inode {} gösteriyor",
                                                                    "the entry is removed"};
inline constexpr Finding<uint32_t, Name, uint32_t> NAMES_RESERVED{"inode {}: '{}' ({}) ayrılmış inode gösteriyor",
                                                                  "the entry is removed"};
inline constexpr Finding<Name, uint32_t> NAMES_DELETED{"'{}' silinmiş inode {} gösteriyor", "the entry is removed"};
inline constexpr Finding<uint32_t, Name, uint32_t> NOT_A_DIRECTORY{"inode {}: '{}' ({}) dizin değil",
                                                                   "the entry is removed"};
inline constexpr Finding<uint32_t> DIRECTORY_NAMED_TWICE{"dizin inode {} birden fazla yerde bağlı",
                                                         "the later entry is removed"};
inline constexpr Finding<uint32_t, Name, uint8_t, uint8_t> WRONG_RECORD_TYPE{
    "inode {}: '{}' kaydının türü {} (olması gereken {})", "the type byte becomes the second value"};

// Connectivity and link counts.
inline constexpr Finding<size_t> UNATTACHED{
    "{} bağlantısız inode bulundu",
    "each gets the name #N in /lost+found, or in the root where the volume has no room for /lost+found, as e2fsck "
    "places them"};
inline constexpr Finding<> REATTACHED{"bağlantısız dosyalar /lost+found altına taşındı", "(said after the repair)"};
inline constexpr Finding<> REATTACHED_IN_ROOT{"/lost+found için yer yok; bağlantısız dosyalar kök dizine taşındı",
                                              "(said after the repair)"};
inline constexpr Finding<uint32_t> NO_ROOM_TO_REATTACH{"inode {}: adına yer yok, birim dolu; bağlantısız kaldı",
                                                       "(said during the repair, which then writes nothing)"};
inline constexpr Finding<uint32_t, uint16_t, uint16_t> WRONG_LINKS{"inode {}: bağlantı sayısı {} (olması gereken {})",
                                                                   "the count becomes the second value"};
inline constexpr Finding<uint32_t> BAD_INODE_ATTRIBUTES{"inode {}: inode içindeki öznitelikler bozuk; silindi",
                                                        "the attributes kept in the inode are let go of"};
inline constexpr Finding<uint32_t, uint32_t> TOO_MANY_DIRECTORY_LINKS{
    "inode {}: dizinin {} üzerinde bağlantısı var; bunu tutacak DIR_NLINK özelliği desteklenmiyor",
    "nothing: the count cannot be stored without the feature, which this driver does not write"};

// Bitmaps and counts.
inline constexpr Finding<uint32_t> USED_BLOCK_MARKED_FREE{"blok {} kullanımda ama boş işaretli", "the bit is set"};
inline constexpr Finding<uint32_t> USED_INODE_MARKED_FREE{"inode {} kullanımda ama boş işaretli", "the bit is set"};
inline constexpr Finding<uint32_t> BLOCK_BITMAP_PADDING{"grup {}: blok bit eşleminin sonu boş işaretli",
                                                        "the bits past the group's last block are set"};
inline constexpr Finding<uint32_t> INODE_BITMAP_PADDING{"grup {}: inode bit eşleminin sonu boş işaretli",
                                                        "the bits past the group's last inode are set"};
inline constexpr Finding<uint32_t> ORPHAN_LIST{
    "yetim listesi boşaltılmamış (inode {})",
    "first of all, as e2fsck does: a listed inode without links is released, and a listed file that was cut short "
    "loses the blocks past its size, so that no truncation is undone; where the list breaks, the rest is left to the "
    "other passes; the list is then emptied"};
inline constexpr Finding<uint32_t> ORPHAN_RELEASED{"inode {}: yetim, bırakıldı", "(said during the repair)"};
inline constexpr Finding<uint32_t, uint64_t> ORPHAN_TRUNCATED{"inode {}: yetim, {} bayta kısaltıldı",
                                                              "(said during the repair)"};
inline constexpr Finding<uint32_t> LEAKED_BLOCKS{"{} blok boşta ama dolu işaretli", "the bits are cleared"};
inline constexpr Finding<uint32_t> LEAKED_INODES{"{} inode boşta ama dolu işaretli", "the bits are cleared"};
inline constexpr Finding<uint32_t> WRONG_COUNTERS{"{} boş alan sayacı hatalı", "the counts become what was counted"};

} // namespace ext2

// What a repair leaves, after the second look.
inline constexpr Finding<std::string_view> UNREPAIRED{"onarılamadı: {}", "-"};
inline constexpr Finding<uint32_t> UNREPAIRED_COUNT{"{} sorun onarılamadı", "-"};
// A repair that leaves anything unrepaired, or fails, writes nothing at all; nor does one whose writes would not fit
// in the memory that holds them until it ends (said as the check's failure).
inline constexpr Finding<> NOTHING_WRITTEN{"onarım yazılmadı; disk olduğu gibi kaldı", "-"};
inline constexpr Finding<> REPAIR_TOO_LARGE{"onarımın yazacakları belleğe sığmıyor; disk olduğu gibi kaldı", "-"};

} // namespace fs::findings
