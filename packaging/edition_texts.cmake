# The package's texts for the edition this build serves, from the features that edition offers
# (written by tools/edition_features): the menu entry, the AppStream data, the manual pages in English
# and Polish, and the package's description and recommendations, which CPack reads when it packs.
# Run at build time: cmake -D FEATURES_FILE=... -D CHECKS_UPDATES=ON|OFF -D HAS_BROWSER=ON|OFF
#   -D SOURCE_DIR=... -D BINARY_DIR=... -D WERANT_APP_ID=... -D WERANT_EDITION=... -D PROJECT_VERSION=...
#   -D WERANT_BUG_ADDRESS=... -D SHIPPED_FOLDER=... -D ENGINE_FOLDER=... -P edition_texts.cmake

cmake_minimum_required(VERSION 3.25)

# Each feature: a phrase for the menu entry's comment, keywords, and a sentence (no semicolon: it is
# split into words as a CMake list) for the AppStream list, the manuals and the package description;
# in English and in Polish.
set(catalogue_phrase "document catalogue and downloaded documents")
set(catalogue_phrase_pl "katalog dokumentów i pobrane dokumenty")
set(catalogue_keywords "documents;forms;templates;declarations;")
set(catalogue_keywords_pl "dokumenty;formularze;wzory;deklaracje;")
set(catalogue_sentence "Catalogue of document templates, forms and tax declarations with a category tree and a search by name, fetching from the document server and a browser of the downloaded documents")
set(catalogue_sentence_pl "Katalog wzorów dokumentów, formularzy i deklaracji podatkowych z drzewem kategorii i wyszukiwaniem po nazwie, pobieranie z serwera dokumentów i przeglądarka pobranych dokumentów")

set(declarations_phrase "e-declarations")
set(declarations_phrase_pl "e-deklaracje")
set(declarations_keywords "e-declarations;taxes;")
set(declarations_keywords_pl "e-deklaracje;podatki;")
set(declarations_sentence "E-declaration forms by kind (CIT, PIT, VAT and others) with instructions")
set(declarations_sentence_pl "Formularze e-deklaracji według rodzaju (CIT, PIT, VAT i inne) z instrukcjami")

set(vehicles_phrase "vehicle register")
set(vehicles_phrase_pl "rejestr samochodów")
set(vehicles_keywords "vehicles;fleet;insurance;")
set(vehicles_keywords_pl "samochody;flota;ubezpieczenia;")
set(vehicles_sentence "The firm's vehicle register with insurance policies and vignettes, and reminders of those that expire")
set(vehicles_sentence_pl "Rejestr samochodów firmy z polisami i winietami oraz przypomnieniami o tych, które wygasają")

set(web-pages_phrase "web services")
set(web-pages_phrase_pl "serwisy internetowe")
set(web-pages_keywords "translator;maps;tenders;")
set(web-pages_keywords_pl "tłumacz;mapy;przetargi;")
set(web-pages_sentence "Public web services (translator, maps, legal acts, public tenders) and the construction portal on a sheet of the program")
set(web-pages_sentence_pl "Publiczne serwisy internetowe (tłumacz, mapy, akty prawne, zamówienia publiczne) i portal budowlany na arkuszu programu")

set(add-on-programs_phrase "add-on programs")
set(add-on-programs_phrase_pl "programy dodatkowe")
set(add-on-programs_keywords "cost estimates;calculator;")
set(add-on-programs_keywords_pl "kosztorysy;kalkulator;")
set(add-on-programs_sentence "Starting the add-on programs: scheduler, text editor, cost estimates and calculations")
set(add-on-programs_sentence_pl "Uruchamianie programów dodatkowych: terminarza, edytora tekstu, kosztorysów i kalkulacji")

set(update-check_phrase "update check")
set(update-check_phrase_pl "sprawdzanie aktualizacji")
set(update-check_keywords "")
set(update-check_keywords_pl "")
set(update-check_sentence "Checking whether a newer version of the program is out")
set(update-check_sentence_pl "Sprawdzanie, czy jest nowsza wersja programu")

# `text` broken into lines of at most 79 characters for the package description, the first led by
# `first` and the rest by `rest`, each ending with a line break.
function(wrap text first rest out)
    string(REPLACE " " ";" words "${text}")
    set(result)
    set(line "${first}")
    set(fresh TRUE)
    foreach(word ${words})
        string(LENGTH "${line} ${word}" length)
        if(NOT fresh AND length GREATER 79)
            string(APPEND result "${line}\n")
            set(line "${rest}${word}")
        elseif(fresh)
            string(APPEND line "${word}")
        else()
            string(APPEND line " ${word}")
        endif()
        set(fresh FALSE)
    endforeach()
    set(${out} "${result}${line}\n" PARENT_SCOPE)
endfunction()

file(STRINGS ${FEATURES_FILE} features)
# The update check checks nothing in a build without the maker's update key: it is not offered then.
if(NOT CHECKS_UPDATES)
    list(REMOVE_ITEM features update-check)
endif()

set(phrases)
set(phrases_pl)
set(DESKTOP_KEYWORDS "construction;office;")
set(DESKTOP_KEYWORDS_PL "budowa;biuro;")
set(METAINFO_FEATURES)
set(MAN_FEATURES)
set(MAN_FEATURES_PL)
set(package_features)
foreach(feature ${features})
    if(NOT DEFINED ${feature}_sentence)
        message(FATAL_ERROR "No texts for the feature ${feature}")
    endif()
    list(APPEND phrases "${${feature}_phrase}")
    list(APPEND phrases_pl "${${feature}_phrase_pl}")
    string(APPEND DESKTOP_KEYWORDS "${${feature}_keywords}")
    string(APPEND DESKTOP_KEYWORDS_PL "${${feature}_keywords_pl}")
    string(APPEND METAINFO_FEATURES "      <li>${${feature}_sentence}</li>\n"
                                    "      <li xml:lang=\"pl\">${${feature}_sentence_pl}</li>\n")
    string(APPEND MAN_FEATURES ".IP \\(bu 2\n${${feature}_sentence}.\n")
    string(APPEND MAN_FEATURES_PL ".IP \\(bu 2\n${${feature}_sentence_pl}.\n")
    wrap("${${feature}_sentence_pl}." " * " "   " item)
    string(APPEND package_features "${item}")
endforeach()
string(STRIP "${METAINFO_FEATURES}" METAINFO_FEATURES)
string(PREPEND METAINFO_FEATURES "      ")
string(STRIP "${MAN_FEATURES}" MAN_FEATURES)
string(STRIP "${MAN_FEATURES_PL}" MAN_FEATURES_PL)
list(JOIN phrases ", " phrases)
list(JOIN phrases_pl ", " phrases_pl)
set(DESKTOP_COMMENT "Office assistant for a construction firm: ${phrases}")
set(DESKTOP_COMMENT_PL "Asystent biura firmy budowlanej: ${phrases_pl}")

configure_file(${SOURCE_DIR}/werant.desktop.in ${BINARY_DIR}/${WERANT_APP_ID}.desktop @ONLY)
configure_file(${SOURCE_DIR}/werant.metainfo.xml.in ${BINARY_DIR}/${WERANT_APP_ID}.metainfo.xml @ONLY)
configure_file(${SOURCE_DIR}/werant.1.in ${BINARY_DIR}/werant.1 @ONLY)
configure_file(${SOURCE_DIR}/werant.pl.1.in ${BINARY_DIR}/werant.pl.1 @ONLY)

# The main package: its description names what the edition offers; the browser engine's package is
# recommended only where the edition opens web pages.
set(recommends "qt6-wayland, xdg-utils")
if(HAS_BROWSER AND "web-pages" IN_LIST features)
    string(APPEND recommends ", werant-browser")
endif()
file(WRITE ${BINARY_DIR}/edition.cpack.cmake
    "# Written at build time by packaging/edition_texts.cmake for the edition ${WERANT_EDITION}.\n"
    "set(CPACK_DEBIAN_MAIN_DESCRIPTION [==[asystent biura firmy budowlanej\n"
    "Werant pomaga w codziennej pracy biura małej firmy budowlanej. To wydanie\n"
    "programu (${WERANT_EDITION}) zawiera:\n"
    "${package_features}"
    "Dane programu leżą w folderze użytkownika (~/.local/share/werant).]==])\n"
    "set(CPACK_DEBIAN_MAIN_PACKAGE_RECOMMENDS \"${recommends}\")\n")
