// SipHash against published vectors. Every list uses the reference test setup: key bytes
// 00 01 .. 0f and, for vector n, the n-byte message 00 01 .. (n-1).
#include "content/siphash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orbelwick {
namespace {

constexpr SipHashKey reference_key { 0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL };

std::vector<std::uint8_t> reference_message(std::size_t length)
{
    std::vector<std::uint8_t> message(length);
    for (std::size_t i = 0; i < length; ++i)
        message[i] = static_cast<std::uint8_t>(i);
    return message;
}

std::string hex(std::array<std::uint8_t, 16> const& bytes)
{
    std::string text;
    for (std::uint8_t b : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

// SipHash-2-4, 64-bit output: vectors_sip64 of the reference implementation
// (github.com/veorq/SipHash, vectors.h) read as little-endian numbers. Vector 15 is the one
// printed in the SipHash paper, appendix A.
constexpr std::uint64_t siphash24_64_vectors[64] = {
    0x726fdb47dd0e0e31,
    0x74f839c593dc67fd,
    0x0d6c8009d9a94f5a,
    0x85676696d7fb7e2d,
    0xcf2794e0277187b7,
    0x18765564cd99a68d,
    0xcbc9466e58fee3ce,
    0xab0200f58b01d137,
    0x93f5f5799a932462,
    0x9e0082df0ba9e4b0,
    0x7a5dbbc594ddb9f3,
    0xf4b32f46226bada7,
    0x751e8fbc860ee5fb,
    0x14ea5627c0843d90,
    0xf723ca908e7af2ee,
    0xa129ca6149be45e5,
    0x3f2acc7f57c29bdb,
    0x699ae9f52cbe4794,
    0x4bc1b3f0968dd39c,
    0xbb6dc91da77961bd,
    0xbed65cf21aa2ee98,
    0xd0f2cbb02e3b67c7,
    0x93536795e3a33e88,
    0xa80c038ccd5ccec8,
    0xb8ad50c6f649af94,
    0xbce192de8a85b8ea,
    0x17d835b85bbb15f3,
    0x2f2e6163076bcfad,
    0xde4daaaca71dc9a5,
    0xa6a2506687956571,
    0xad87a3535c49ef28,
    0x32d892fad841c342,
    0x7127512f72f27cce,
    0xa7f32346f95978e3,
    0x12e0b01abb051238,
    0x15e034d40fa197ae,
    0x314dffbe0815a3b4,
    0x027990f029623981,
    0xcadcd4e59ef40c4d,
    0x9abfd8766a33735c,
    0x0e3ea96b5304a7d0,
    0xad0c42d6fc585992,
    0x187306c89bc215a9,
    0xd4a60abcf3792b95,
    0xf935451de4f21df2,
    0xa9538f0419755787,
    0xdb9acddff56ca510,
    0xd06c98cd5c0975eb,
    0xe612a3cb9ecba951,
    0xc766e62cfcadaf96,
    0xee64435a9752fe72,
    0xa192d576b245165a,
    0x0a8787bf8ecb74b2,
    0x81b3e73d20b49b6f,
    0x7fa8220ba3b2ecea,
    0x245731c13ca42499,
    0xb78dbfaf3a8d83bd,
    0xea1ad565322a1a0b,
    0x60e61c23a3795013,
    0x6606d7e446282b93,
    0x6ca4ecb15c5f91e1,
    0x9f626da15c9625f3,
    0xe51b38608ef25f57,
    0x958a324ceb064572,
};

// SipHash-2-4, 128-bit output: vectors_sip128 of the reference implementation, as bytes.
constexpr char const* siphash24_128_vectors[64] = {
    "a3817f04ba25a8e66df67214c7550293",
    "da87c1d86b99af44347659119b22fc45",
    "8177228da4a45dc7fca38bdef60affe4",
    "9c70b60c5267a94e5f33b6b02985ed51",
    "f88164c12d9c8faf7d0f6e7c7bcd5579",
    "1368875980776f8854527a07690e9627",
    "14eeca338b208613485ea0308fd7a15e",
    "a1f1ebbed8dbc153c0b84aa61ff08239",
    "3b62a9ba6258f5610f83e264f31497b4",
    "264499060ad9baabc47f8b02bb6d71ed",
    "00110dc378146956c95447d3f3d0fbba",
    "0151c568386b6677a2b4dc6f81e5dc18",
    "d626b266905ef35882634df68532c125",
    "9869e247e9c08b10d029934fc4b952f7",
    "31fcefac66d7de9c7ec7485fe4494902",
    "5493e99933b0a8117e08ec0f97cfc3d9",
    "6ee2a4ca67b054bbfd3315bf85230577",
    "473d06e8738db89854c066c47ae47740",
    "a426e5e423bf4885294da481feaef723",
    "78017731cf65fab074d5208952512eb1",
    "9e25fc833f2290733e9344a5e83839eb",
    "568e495abe525a218a2214cd3e071d12",
    "4a29b54552d16b9a469c10528eff0aae",
    "c9d184ddd5a9f5e0cf8ce29a9abf691c",
    "2db479ae78bd50d8882a8a178a6132ad",
    "8ece5f042d5e447b5051b9eacb8d8f6f",
    "9c0b53b4b3c307e87eaee08678141f66",
    "abf248af69a6eae4bfd3eb2f129eeb94",
    "0664da1668574b88b935f3027358aef4",
    "aa4b9dc4bf337de90cd4fd3c467c6ab7",
    "ea5c7f471faf6bde2b1ad7d4686d2287",
    "2939b0183223fafc1723de4f52c43d35",
    "7c3956ca5eeafc3e363e9d556546eb68",
    "77c6077146f01c32b6b69d5f4ea9ffcf",
    "37a6986cb8847edf0925f0f1309b54de",
    "a705f0e69da9a8f907241a2e923c8cc8",
    "3dc47d1f29c448461e9e76ed904f6711",
    "0d62bf01e6fc0e1a0d3c4751c5d3692b",
    "8c03468bca7c669ee4fd5e084bbee7b5",
    "528a5bb93baf2c9c4473cce5d0d22bd9",
    "df6a301e95c95dad97ae0cc8c6913bd8",
    "801189902c857f39e73591285e70b6db",
    "e617346ac9c231bb3650ae34ccca0c5b",
    "27d93437efb721aa401821dcec5adf89",
    "89237d9ded9c5e78d8b1c9b166cc7342",
    "4a6d8091bf5e7d651189fa94a250b14c",
    "0e33f96055e7ae893ffc0e3dcf492902",
    "e61c432b720b19d18ec8d84bdc63151b",
    "f7e5aef549f782cf379055a608269b16",
    "438d030fd0b7a54fa837f2ad201a6403",
    "a590d3ee4fbf04e3247e0d27f286423f",
    "5fe2c1a172fe93c4b15cd37caef9f538",
    "2c97325cbd06b36eb2133dd08b3a017c",
    "92c814227a6bca949ff0659f002ad39e",
    "dce850110bd8328cfbd50841d6911d87",
    "67f14984c7da791248e32bb5922583da",
    "1938f2cf72d54ee97e94166fa91d2a36",
    "74481e9646ed49fe0f6224301604698e",
    "57fca5de98a9d6d8006438d0583d8a1d",
    "9fecde1cefdc1cbed4763674d9575359",
    "e3040c00eb28f15366ca73cbd872e740",
    "7697009a6a831dfecca91c5993670f7a",
    "5853542321f567a005d547a4f04759bd",
    "5150d1772f50834a503e069a973fbd7c",
};

// SipHash-1-3, 128-bit output. The reference implementation publishes no 1-3 vectors. The
// empty-message vector is the one in the Rust siphasher crate's tests (tests128.rs,
// test_siphash128_1_3); the full list is siphasher 1.0.2's output for the reference inputs as
// recorded in public ports of that crate, which agree with one another wherever they overlap
// (lengths 0-4, 7, 8, 15, 16, 63) and whose 2-4 lists equal the reference vectors above.
constexpr char const* siphash13_128_vectors[64] = {
    "e77ebcb22788a5befd62db6add303001",
    "fc6f370460d3eda85e0573cc2b2ff063",
    "75787f090569839b855bc9548c6aea95",
    "6bc5ccfa1edcf79f4823187712ebd743",
    "0c784e71ac2b285a9f8e92e78fbf2c25",
    "f328db89345b620c795229a42695843e",
    "dcd03d29f743e7100951b0e83985a6f8",
    "1084b923f2aae0c3a62f2ec80848ab77",
    "aa12fee1d5e3dab4724f16ab35f9c799",
    "81ddb8042cf33994f4720e0094137c42",
    "4faa541d5d498e89ba0ea4c387b22fb4",
    "723b9af3554491dbb1d6633dfc6e0c4e",
    "e53f92859e4819a8dc0695739fea8c65",
    "b2f858c7c9ea801d53d603596d657844",
    "87e76268dbc9227226b0ca665f64e378",
    "c17e5505b2bd526c2921cdec1e7e0109",
    "d0a8d95715518eebb513b0f83d9e1793",
    "234126f93fbb668d975112e8febdf7ec",
    "ef42f03db78f704d023c449f16b7092b",
    "abf76238c20af161b2314b4d5526bce9",
    "3c2c2f11bb90cf0be335ca9b2e91e9b7",
    "2a7a680f22a02a92f45149d20fece0ef",
    "c9a8d130231dd43e42e6456957f83779",
    "1d127b84405ceab99fd8775a9be6c559",
    "9e4bf837bcfd92cace09d2061a84d04a",
    "39031a965d73b4af5a274d18f973b1d2",
    "7f4d0a1209d67e4ed06f7538e1cfad64",
    "e61ee240fbdcce38969f4cd24927dd93",
    "4c3ba2b37b0fdd8cfa5e95c189b29414",
    "e06fd4ca066fecdd54068a5ad8896f86",
    "5ca84c34139c6580a88af24990720706",
    "42ea961c5b3c858b17c3e550dfa79010",
    "406c44dee67857b2943160f30c7417d3",
    "c5f57bae1320fcf4b4e868e71d56c66b",
    "04bf737a5b676be7c3de05017df4bff9",
    "5163c9c03f1907ea1044ed5c30727b4f",
    "37a110f002718edad24b3f9ee453f140",
    "b9877e381aedd3da08c33e75ff23ac10",
    "7c5004005ec5da4c5ac9440e5c723193",
    "81b8243783dbc646ca9d0cd82abdb46c",
    "505720543eb9b413d50b3cfad9eef938",
    "945f594de72411e4d335be874456d8f3",
    "37923b3e371777b21170bf9d7e62f602",
    "3ad4e7c85764964611eb0a6c4d62de56",
    "cd91396c44af4f5185578d9dd9803f0a",
    "fe28158e727b868f3903c9acda64a258",
    "40cc10b8288ce5f0bc3ac0b68a0eebc8",
    "6f1490f540699a3cd4974420ecc92737",
    "d505f1b75e1a84a603c43583b2ed0308",
    "491573cfd72bb4682b7ca5880e1c8d6f",
    "3ed69cfe45ab403f2fd2ad959ba27666",
    "8be839ef1b20b57c83ba7eb6a8c22b6a",
    "1409186ab42231fedee18162cf1cb4ca",
    "2bf3ccc24ab672cf151fb8d2f3f3069b",
    "b9b93a2882d6025cdb8c56fa13f7537b",
    "d97cca3694fb206db8bd1f3650c33322",
    "94ec2e19a40be41af3940d6b30c49384",
    "4b41603f209a045be140a341a3dffe10",
    "23fbcb309f1cf094890755ab1b426569",
    "e7d9b65690918a2b232f2f5c12c8300e",
    "ade83cf7e7f3847b36fa4b54b00dce61",
    "0610c5f2ee571c8ac80cbfe538bdf1c7",
    "271d5d00fbdb5d155d9dcea97cb40218",
    "4c5800e34efe426f079f6b0aa75260ad",
};

TEST(SipHash, TwoFour64MatchesTheReferenceVectors)
{
    for (std::size_t length = 0; length < 64; ++length)
        EXPECT_EQ((siphash_64<2, 4>(reference_key, reference_message(length))), siphash24_64_vectors[length])
            << length << " bytes";
}

TEST(SipHash, TwoFour128MatchesTheReferenceVectors)
{
    for (std::size_t length = 0; length < 64; ++length)
        EXPECT_EQ((hex(siphash_128<2, 4>(reference_key, reference_message(length)).bytes())),
            siphash24_128_vectors[length])
            << length << " bytes";
}

TEST(SipHash, OneThree128MatchesPublishedVectors)
{
    for (std::size_t length = 0; length < 64; ++length)
        EXPECT_EQ((hex(siphash_128<1, 3>(reference_key, reference_message(length)).bytes())),
            siphash13_128_vectors[length])
            << length << " bytes";
}

TEST(SipHash, HalvesAreTheLittleEndianWordsOfTheOutput)
{
    // The perfect-hash lookup reads g, f1 and f2 from these words, so their byte order matters.
    SipHash128 const hash = siphash_128<1, 3>(reference_key, {});
    EXPECT_EQ(hash.first, 0xbea58827b2bc7ee7ULL);
    EXPECT_EQ(hash.second, 0x013030dd6adb62fdULL);
    SipHash128 const three = siphash_128<1, 3>(reference_key, reference_message(3));
    EXPECT_EQ(siphash13_128(reference_key, std::string_view("\x00\x01\x02", 3)), three);
}

}
}
