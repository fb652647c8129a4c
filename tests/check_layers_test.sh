#!/usr/bin/env bash
# check_layers_test.sh CHECK QT-HEADERS   Each line of the tables below is one include in one folder.
set -euo pipefail
check=$1
qt=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0

expect() { # allowed|refused, layer, included name
    rm -rf "${tree:?}"/*
    mkdir -p "$tree/$2"
    printf '#pragma once\n\n#include %s\n' "$3" >"$tree/$2/file.h"
    local result=refused
    "$check" "$qt" "$tree" platform store net app ui -- side:store side/inner:net 2>/dev/null && result=allowed
    if [[ $result != "$1" ]]; then
        echo "$2/ including $3: $result, expected $1" >&2
        failed=1
    fi
}

while read -r expected layer included; do
    expect "$expected" "$layer" "$included"
done <<'EOF'
allowed net   "store/table.h"
allowed net   "platform/clock.h"
refused net   "app/start.h"
refused store "net/smtp.h"
refused net   "ui/window.h"
refused net   "../ui/window.h"
allowed store <sqlite3.h>
refused net   <sqlite3.h>
allowed app   <QGuiApplication>
allowed app   <QAction>
allowed app   <QtGui/qaction.h>
allowed app   <QShortcut>
allowed app   <QtCore/QString>
refused app   <QWidget>
refused app   "QWidget"
refused app   <QtWidgets/QWidget>
refused app   <QtWidgets>
refused app   <qwidget.h>
refused app   <QApplication>
refused app   <QDialog>
refused app   <QMessageBox>
refused app   <QFileDialog>
refused app   <QChartView>
refused app   <QtCharts/QChart>
refused app   <QPrintDialog>
refused app   <QSvgWidget>
refused app   <QtWebEngineWidgets/QWebEngineView>
allowed ui    <QWidget>
allowed ui    <QtWidgets/QMessageBox>
allowed ui    <QChartView>
allowed side  "store/table.h"
allowed side  <QDialog>
refused side  "net/smtp.h"
refused side  <sqlite3.h>
refused app   "side/module.h"
refused store "side/module.h"
allowed side/inner "net/smtp.h"
allowed side/inner "side/module.h"
allowed side/inner <QDialog>
refused side/inner "app/start.h"
refused side  "side/inner/host.h"
refused net   "side/inner/host.h"
EOF
exit $failed
