#!/usr/bin/env python3
"""scripts/include-graph.py on small trees written here: what it must refuse, and what it must let be."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'include-graph.py')


def run(files, qt_headers=()):
    """The script's exit code and error text on a tree of {path: text}; qt_headers go to a fake QtWidgets."""
    with tempfile.TemporaryDirectory() as root:
        tree = os.path.join(root, 'tree')
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(tree, path)), exist_ok=True)
            with open(os.path.join(tree, path), 'w', encoding='utf-8') as f:
                f.write(text)
        widgets = os.path.join(root, 'qt', 'QtWidgets')
        os.makedirs(widgets)
        for header in qt_headers:
            open(os.path.join(widgets, header), 'w').close()
        done = subprocess.run([sys.executable, SCRIPT, '--qt-include', os.path.join(root, 'qt'), tree],
                              capture_output=True, text=True)
        return done.returncode, done.stderr


class IncludeGraph(unittest.TestCase):
    def test_a_layered_tree_passes(self):
        code, errors = run({
            'base/Clock.h': '#include <QObject>\n',
            'device/Frame.h': '#include "base/Clock.h"\n#include "device/Param.h"\n',
            'device/Param.h': '',
            'ctl/Main.cpp': '#include "device/Frame.h"\n',
            'batch/window/Window.cpp': '#include <QDialog>\n#include "device/Frame.h"\n',
            'app/frmMain.cpp': '#include <QMainWindow>\n#include "batch/window/Window.h"\n',
            # Tests are not read: a test may include a window and the device core alike.
            'tests/device/FrameTest.cpp': '#include "app/frmMain.h"\n',
            # Benchmarks may measure a window.
            'bench/Bench.cpp': '#include "app/frmMain.h"\n',
        }, qt_headers=['QDialog', 'QMainWindow'])
        self.assertEqual(code, 0, errors)

    def test_a_cycle_is_named_with_the_includes_that_close_it(self):
        code, errors = run({
            'app/Main.cpp': '#include "batch/Profile.h"\n',
            'batch/Profile.cpp': '#include "ctl/WritePlan.h"\n',
            'ctl/WritePlan.cpp': '#include "app/Settings.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertIn('cycle: app batch ctl', errors)
        self.assertIn('ctl/WritePlan.cpp includes "app/Settings.h"', errors)

    def test_core_rooms_may_not_lean_on_windows(self):
        cases = {
            'a window room by name': ({'ctl/Run.cpp': '#include "app/frmMain.h"\n'},
                                      'core room ctl includes window room app'),
            'a window folder': ({'device/Frame.cpp': '#include "batch/window/BatchWindow.h"\n'},
                                'core room device includes window room batch/window'),
            'the plot room': ({'record/Csv.cpp': '#include "toolkit/plot/SegmentedSeries.h"\n'},
                              'core room record includes window room toolkit/plot'),
            'a room holding widget code': ({'ctl/Cal.cpp': '#include "calibrate/Run.h"\n',
                                            'calibrate/Window.cpp': '#include <QMenu>\n'},
                                           'core room ctl includes window room calibrate'),
            'widget code in a core room': ({'trend/Series.cpp': '#include <QtWidgets/QWidget>\n'},
                                           'core room trend is widget code: trend/Series.cpp'),
        }
        for name, (files, fault) in cases.items():
            with self.subTest(name):
                code, errors = run(files, qt_headers=['QMenu'])
                self.assertEqual(code, 1, name)
                self.assertIn(fault, errors)

    def test_a_header_qt_core_also_carries_is_not_widget_code(self):
        code, errors = run({'device/Action.cpp': '#include <qaction.h>\n'}, qt_headers=['qaction.h'])
        # The fake QtWidgets carries it, no fake QtGui does: it is widget code here, and would not be
        # with Qt's own folders, where QtGui carries it too.
        self.assertEqual(code, 1)
        with tempfile.TemporaryDirectory() as root:
            for module in ('QtWidgets', 'QtGui'):
                os.makedirs(os.path.join(root, module))
                open(os.path.join(root, module, 'qaction.h'), 'w').close()
            os.makedirs(os.path.join(root, 'tree', 'device'))
            with open(os.path.join(root, 'tree', 'device', 'Action.cpp'), 'w') as f:
                f.write('#include <qaction.h>\n')
            done = subprocess.run([sys.executable, SCRIPT, '--qt-include', root, os.path.join(root, 'tree')],
                                  capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == '__main__':
    unittest.main()
