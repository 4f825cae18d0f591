#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace makesample
{

// The receiver's 16 favourite groups. A group's number is its Code and its bit
// in a service's FavIdx. The last six hold no services; the last two have no
// name either, as on a receiver whose user named only some groups.
namespace Fav {
enum : int {
    News
    , Movies
    , Sport
    , Music
    , Kids
    , Knowledge
    , Entertainment
    , Hd
    , Radio
    , Favourites
    , GroupCount = 16
};
}

inline constexpr std::array<std::string_view, Fav::GroupCount> FavouriteGroupNames{
    "Новости"
    , "Кино"
    , "Спорт"
    , "Музыка"
    , "Детские"
    , "Познавательные"
    , "Развлекательные"
    , "HD каналы"
    , "Радио"
    , "Избранное"
    , "Группа 11"
    , "Группа 12"
    , "Группа 13"
    , "Группа 14"
    , ""
    , ""
};

constexpr std::uint32_t favBit(int group)
{
    return std::uint32_t{1} << group;
}

}  // namespace makesample
