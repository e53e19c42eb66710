#!/usr/bin/env python3
"""The tree's rooms (source folders) and which room includes which, from the sources' #include lines.

  scripts/include-graph.py [--qt-include DIR ...] [--print] [ROOT]

Fails (exit 1, each fault on a line) when
  - rooms include each other in a cycle;
  - a core room includes a window room;
  - a room that must be core (CORE_ROOMS) is widget code: one of its files includes a Qt Widgets or
    Qt Charts header.
A room is the folder of a source file ("device", "batch/window", "toolkit/plot"); an include names the
room of its folder ("device/Frame.h" is in "device"). Window rooms are app/, about/, ui/, every
*/window/ folder, toolkit/plot/, and any folder with a file that includes a Qt Widgets or Qt Charts
header (found in the --qt-include folders, which CMake passes). Every other room is core, kt70ctl's
ctl/ among them. bench/ (benchmarks run by hand, some of them of a window) keeps only the rule against
cycles; tests/ is not read.
--print writes the graph too, one room a line.
"""
import argparse
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+([<"])([^>"]+)[>"]')
NAMED_WINDOW_ROOMS = {'app', 'about', 'ui', 'toolkit/plot'}
# Qt Core (and Serial Port, Network, Sql) only: the device core, kt70ctl, and the tools' models.
CORE_ROOMS = {'base', 'serial', 'protocol', 'device', 'detect', 'session', 'record', 'fileio', 'history',
              'trafficlog', 'mqtt', 'sim', 'ctl', 'batch', 'trend', 'chamber', 'calibrate', 'toolkit'}
OUTSIDE_THE_RULES = ('bench',)
SOURCE_ENDINGS = ('.cpp', '.h')


def widget_headers(qt_dirs):
    """Header names of Qt Widgets and Qt Charts, without those Qt Core or Qt Gui also carry."""
    by_module = collections.defaultdict(set)
    for d in qt_dirs:
        for module in ('QtWidgets', 'QtCharts', 'QtCore', 'QtGui'):
            folder = d if os.path.basename(os.path.normpath(d)) == module else os.path.join(d, module)
            if os.path.isdir(folder):
                by_module[module].update(os.listdir(folder))
    widgets = by_module['QtWidgets'] | by_module['QtCharts']
    return widgets - by_module['QtCore'] - by_module['QtGui']


def sources(root):
    """Relative paths of the C++ files of the tree, without build trees, hidden folders and the tests."""
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs if not d.startswith('.') and
                         not os.path.exists(os.path.join(folder, d, 'CMakeCache.txt')))
        if rel == '.' or rel.split(os.sep)[0] == 'tests':
            continue
        for f in sorted(files):
            if f.endswith(SOURCE_ENDINGS):
                yield os.path.normpath(os.path.join(rel, f))


def is_window_room(room):
    return room in NAMED_WINDOW_ROOMS or room == 'window' or room.endswith('/window')


def outside_the_rules(room):
    return room.split('/')[0] in OUTSIDE_THE_RULES


class Graph:
    def __init__(self, root, widgets):
        self.edges = collections.defaultdict(set)
        self.why = {}  # (room, room) -> the first file and include that make the edge
        self.widget_code = {}  # room -> the first file and header that make it widget code
        self.rooms = set()
        for path in sources(root):
            room = os.path.dirname(path)
            self.rooms.add(room)
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as text:
                for line in text:
                    self._read(room, path, line, widgets)

    def _read(self, room, path, line, widgets):
        m = INCLUDE.match(line)
        if not m:
            return
        quote, name = m.groups()
        if quote == '<':
            header = name.split('/')[-1]
            if (header in widgets or name.startswith(('QtWidgets/', 'QtCharts/'))) and \
                    room not in self.widget_code:
                self.widget_code[room] = f'{path} includes <{name}>'
            return
        target = os.path.dirname(os.path.normpath(name))
        if target and target != room:
            self.edges[room].add(target)
            self.why.setdefault((room, target), f'{path} includes "{name}"')

    def all_rooms(self):
        """The folders read and the folders their includes name."""
        return self.rooms.union(*self.edges.values())

    def window_rooms(self):
        return {r for r in self.all_rooms() if is_window_room(r) or r in self.widget_code}

    def cycles(self):
        """Strongly connected components of more than one room (Tarjan)."""
        index, low, stack, on_stack, found = {}, {}, [], set(), []

        def visit(v):
            index[v] = low[v] = len(index)
            stack.append(v)
            on_stack.add(v)
            for w in sorted(self.edges.get(v, ())):
                if w not in index:
                    visit(w)
                    low[v] = min(low[v], low[w])
                elif w in on_stack:
                    low[v] = min(low[v], index[w])
            if low[v] == index[v]:
                component = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    component.append(w)
                    if w == v:
                        break
                if len(component) > 1:
                    found.append(sorted(component))

        for v in sorted(self.edges):
            if v not in index:
                visit(v)
        return found

    def faults(self):
        out = []
        for component in self.cycles():
            inside = [f'    {self.why[(a, b)]}' for a in component for b in sorted(self.edges[a])
                      if b in component]
            out.append('cycle: ' + ' '.join(component) + '\n' + '\n'.join(inside))
        windows = self.window_rooms()
        for room in sorted(self.all_rooms()):
            if room in windows or outside_the_rules(room):
                continue
            for target in sorted(self.edges.get(room, ())):
                if target in windows:
                    out.append(f'core room {room} includes window room {target}: {self.why[(room, target)]}'
                               + self._window_reason(target))
        for room in sorted(CORE_ROOMS & set(self.widget_code)):
            out.append(f'core room {room} is widget code: {self.widget_code[room]}')
        return out

    def _window_reason(self, room):
        if is_window_room(room):
            return ''
        return f' (widget code: {self.widget_code[room]})'


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('root', nargs='?', default=os.path.join(os.path.dirname(__file__), '..'))
    parser.add_argument('--qt-include', action='append', default=[],
                        help='a folder of Qt headers (QtWidgets, QtCharts, QtCore, QtGui or their parent)')
    parser.add_argument('--print', action='store_true', help='write the graph too')
    args = parser.parse_args()
    qt_dirs = [d for arg in args.qt_include for d in arg.split(os.pathsep) if d]
    graph = Graph(os.path.abspath(args.root), widget_headers(qt_dirs))
    if args.print:
        windows = graph.window_rooms()
        for room in sorted(graph.all_rooms()):
            kind = 'window' if room in windows else 'outside' if outside_the_rules(room) else 'core'
            print(f'{room} [{kind}] -> {" ".join(sorted(graph.edges.get(room, ())))}')
    faults = graph.faults()
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print(f'{len(graph.rooms)} rooms: no cycle, no core room includes a window room')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
