<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AboutDialog</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Logs</translation>
    </message>
    <message>
        <source>数据库</source>
        <translation>Databases</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>构建</source>
        <translation>Build</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>没有能打开文件夹的程序, 路径是: %1</source>
        <translation>No program could open the folder; it is at %1</translation>
    </message>
</context>
<context>
    <name>AppInfo</name>
    <message>
        <source>KT70 调试软件</source>
        <translation>KT70 Configuration Tool</translation>
    </message>
</context>
<context>
    <name>AutoDetectSession</name>
    <message>
        <source>开始检测: COM-%1, 波特率 = %2</source>
        <translation>Probing: COM-%1, baud rate = %2</translation>
    </message>
    <message>
        <source>通讯正常</source>
        <translation>answered</translation>
    </message>
    <message>
        <source>通讯超时</source>
        <translation>timed out</translation>
    </message>
    <message>
        <source>完成检测: COM-%1, 波特率 = %2, %3</source>
        <translation>Probed: COM-%1, baud rate = %2, %3</translation>
    </message>
    <message>
        <source>收到: <byte value="xd"/>
    </source>
        <translation>Received: <byte value="xd"/>
    </translation>
    </message>
    <message>
        <source>检测完成!</source>
        <translation>Auto-detect finished!</translation>
    </message>
    <message>
        <source>未找到模块: 没有模块应答. 请检查接线和电源, 线上只接一个模块, 并关闭占用串口的其他程序后再试</source>
        <translation>No module found: none answered. Check wiring and power, connect only one module, close any other program using the port, then try again</translation>
    </message>
</context>
<context>
    <name>BatchWindow</name>
    <message>
        <source>无法使用串口</source>
        <translation>Port not available</translation>
    </message>
    <message>
        <source>本台进行中, 配置文件未更换</source>
        <translation>A unit is in progress; the profile was not changed</translation>
    </message>
    <message>
        <source>配置文件有误: %1; 仍使用 %2</source>
        <translation>The profile is not valid: %1; still using %2</translation>
    </message>
    <message>
        <source> (从下一台起使用)</source>
        <translation> (used from the next unit on)</translation>
    </message>
    <message>
        <source>批次已停止: 无法保存记录 (%1)</source>
        <translation>Batch stopped: the record cannot be saved (%1)</translation>
    </message>
    <message>
        <source>等待模块</source>
        <translation>Waiting for a module</translation>
    </message>
    <message>
        <source>读取ID</source>
        <translation>Read ID</translation>
    </message>
    <message>
        <source>读取原有参数</source>
        <translation>Read the settings it has</translation>
    </message>
    <message>
        <source>写入配置</source>
        <translation>Write the profile</translation>
    </message>
    <message>
        <source>切换到新地址和波特率</source>
        <translation>Switch to the new station and baud rate</translation>
    </message>
    <message>
        <source>请重新上电模块</source>
        <translation>Power the module off and on</translation>
    </message>
    <message>
        <source>回读校验</source>
        <translation>Read back and compare</translation>
    </message>
    <message>
        <source>快速检测</source>
        <translation>Quick check</translation>
    </message>
    <message>
        <source>保存记录</source>
        <translation>Save the record</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>模块ID</source>
        <translation>Module ID</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>步骤</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>批量配置</source>
        <translation>Batch setup</translation>
    </message>
    <message>
        <source>载入配置文件, 然后按 开始</source>
        <translation>Load a profile, then press Start</translation>
    </message>
    <message>
        <source>载入配置…</source>
        <translation>Load profile…</translation>
    </message>
    <message>
        <source>配置文件</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>数据库</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Bench</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>发布到 MQTT</source>
        <translation>Publish to MQTT</translation>
    </message>
    <message>
        <source>每台的记录发布到 MQTT 服务器 (地址, 主题和凭据见设置文件)</source>
        <translation>Each unit&apos;s record goes to the MQTT broker (address, topic and credentials in the settings file)</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>下一台</source>
        <translation>Next unit</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>导出CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>PDF报告…</source>
        <translation>PDF report…</translation>
    </message>
    <message>
        <source>配置文件有误: %1</source>
        <translation>The profile is not valid: %1</translation>
    </message>
    <message>
        <source>%1, %2 项参数, %3 项检测, SHA-256 %4</source>
        <translation>%1, %2 settings, %3 checks, SHA-256 %4</translation>
    </message>
    <message>
        <source>载入配置</source>
        <translation>Load profile</translation>
    </message>
    <message>
        <source>配置文件 (*.json)</source>
        <translation>Profiles (*.json)</translation>
    </message>
    <message>
        <source>无法记录</source>
        <translation>Cannot record</translation>
    </message>
    <message>
        <source>无法发布</source>
        <translation>Cannot publish</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>第 %1 台: %2 %3</source>
        <translation>Unit %1: %2 %3</translation>
    </message>
    <message>
        <source>请重新上电</source>
        <translation>Power cycle</translation>
    </message>
    <message>
        <source>  该ID已记录过 (重复)</source>
        <translation>  this ID is already recorded (repeat)</translation>
    </message>
    <message>
        <source>模块ID %1%2</source>
        <translation>Module ID %1%2</translation>
    </message>
    <message>
        <source>%1: %2%3</source>
        <translation>%1: %2%3</translation>
    </message>
    <message>
        <source>第 %1 台完成; 接上下一台后按 下一台</source>
        <translation>Unit %1 done; connect the next one and press Next unit</translation>
    </message>
    <message>
        <source> (重复)</source>
        <translation> (repeat)</translation>
    </message>
    <message>
        <source>保存报告</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>无法保存 %1: %2</source>
        <translation>Cannot save %1: %2</translation>
    </message>
    <message>
        <source>已保存 %1</source>
        <translation>Saved %1</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
</context>
<context>
    <name>CalibrationRefusal</name>
    <message>
        <source>需要采集两个点</source>
        <translation>two captured points are needed</translation>
    </message>
    <message>
        <source>两个参考温度相差不到 10 K</source>
        <translation>the two reference temperatures are less than 10 K apart</translation>
    </message>
    <message>
        <source>电阻已饱和 (65535 Ω): 传感器开路或超出量程</source>
        <translation>the resistance is saturated (65535 ohms): sensor open or out of range</translation>
    </message>
    <message>
        <source>电阻为 0 Ω: 传感器短路</source>
        <translation>the resistance is 0 ohms: sensor shorted</translation>
    </message>
    <message>
        <source>模块报告传感器故障</source>
        <translation>the module reports a sensor fault</translation>
    </message>
    <message>
        <source>读数在时限内未能稳定</source>
        <translation>the reading did not become stable within the time limit</translation>
    </message>
    <message>
        <source>计算出的 B 值超出模块 B 值寄存器的范围 (1..65535)</source>
        <translation>the computed B value does not fit the module&apos;s B register (1..65535)</translation>
    </message>
    <message>
        <source>计算出的 B 值超出模块支持的范围</source>
        <translation>the computed B value lies outside the range the module supports</translation>
    </message>
    <message>
        <source>所需的偏移值超出 -12.8..12.7 度</source>
        <translation>the offset needed lies outside -12.8..12.7 degrees</translation>
    </message>
    <message>
        <source>两个点来自 ID 不同的模块</source>
        <translation>the points come from modules with different IDs</translation>
    </message>
</context>
<context>
    <name>CalibrationWindow</name>
    <message>
        <source>传感器校准</source>
        <translation>Sensor calibration</translation>
    </message>
    <message>
        <source>1. 通道与参考温度</source>
        <translation>1. Channel and reference temperatures</translation>
    </message>
    <message>
        <source>偏移量使该温度处的误差为零 (默认: 两点中间)</source>
        <translation>The offset makes the error zero at this temperature (default: midway between the points)</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>参考温度 1</source>
        <translation>Reference 1</translation>
    </message>
    <message>
        <source>参考温度 2</source>
        <translation>Reference 2</translation>
    </message>
    <message>
        <source>零误差于</source>
        <translation>Zero error at</translation>
    </message>
    <message>
        <source>2. 实时读数与采集</source>
        <translation>2. Live reading and capture</translation>
    </message>
    <message>
        <source>电阻</source>
        <translation>Resistance</translation>
    </message>
    <message>
        <source>温度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>标准差</source>
        <translation>Std. dev.</translation>
    </message>
    <message>
        <source>阈值</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>读数个数</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>3. 计算结果 (尚未写入)</source>
        <translation>3. Result (not written yet)</translation>
    </message>
    <message>
        <source>采集两个点后显示 B 值和偏移量</source>
        <translation>Capture two points to see the B value and the offset</translation>
    </message>
    <message>
        <source>4. 写入与记录</source>
        <translation>4. Write and record</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>打开证书</source>
        <translation>Open certificate</translation>
    </message>
    <message>
        <source>读取失败: %1</source>
        <translation>Read failed: %1</translation>
    </message>
    <message>
        <source>测量中: %1, %2, 站地址 %3</source>
        <translation>Measuring: %1, %2, station %3</translation>
    </message>
    <message>
        <source>停止测量</source>
        <translation>Stop measuring</translation>
    </message>
    <message>
        <source>开始测量</source>
        <translation>Start measuring</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>%1/%2 个读数</source>
        <translation>%1/%2 readings</translation>
    </message>
    <message>
        <source>传感器故障</source>
        <translation>Sensor fault</translation>
    </message>
    <message>
        <source>无读数</source>
        <translation>No reading</translation>
    </message>
    <message>
        <source>稳定</source>
        <translation>Stable</translation>
    </message>
    <message>
        <source>未稳定</source>
        <translation>Not stable</translation>
    </message>
    <message>
        <source>采集被拒绝: %1</source>
        <translation>Capture refused: %1</translation>
    </message>
    <message>
        <source>%1: %2 Ω, 模块读数 %3 (模块 ID %4)</source>
        <translation>%1: %2 Ω, module reads %3 (module ID %4)</translation>
    </message>
    <message>
        <source>已采集点 %1</source>
        <translation>Point %1 captured</translation>
    </message>
    <message>
        <source>无法计算: %1</source>
        <translation>Cannot compute: %1</translation>
    </message>
    <message>
        <source>B 值: %1 → %2 (两点计算 %3)
偏移量: %4 → %5 (在 %6 处误差为零)
新设置在两点的预计误差: %7, %8</source>
        <translation>B value: %1 → %2 (from the two points %3)
Offset: %4 → %5 (zero error at %6)
Predicted error of the new settings at the points: %7, %8</translation>
    </message>
    <message>
        <source>写入中, 然后在 %1 重新测量…</source>
        <translation>Writing, then measuring again at %1…</translation>
    </message>
    <message>
        <source>未写入: %1</source>
        <translation>Not written: %1</translation>
    </message>
    <message>
        <source>写入失败: %1</source>
        <translation>Write failed: %1</translation>
    </message>
    <message>
        <source>已写入并读回 B %1, 偏移量 %2. 在 %3 重新测量: 读数 %4, 残差 %5</source>
        <translation>Written and read back B %1, offset %2. Measured again at %3: reading %4, residual %5</translation>
    </message>
    <message>
        <source>已写入并读回 B %1, 偏移量 %2. 重新测量: %3</source>
        <translation>Written and read back B %1, offset %2. Measured again: %3</translation>
    </message>
    <message>
        <source>校准记录未保存: %1</source>
        <translation>Calibration record not saved: %1</translation>
    </message>
    <message>
        <source>证书未保存: %1</source>
        <translation>Certificate not saved: %1</translation>
    </message>
    <message>
        <source>记录: %1
证书: %2</source>
        <translation>Record: %1
Certificate: %2</translation>
    </message>
    <message>
        <source>校准已记录</source>
        <translation>Calibration recorded</translation>
    </message>
    <message>
        <source>通道 1</source>
        <translation>Channel 1</translation>
    </message>
    <message>
        <source>通道 2</source>
        <translation>Channel 2</translation>
    </message>
    <message>
        <source>采集 %1</source>
        <translation>Capture %1</translation>
    </message>
    <message>
        <source>校准已记录, 但模块档案未记录: %1</source>
        <translation>Calibration recorded, but not in the module history: %1</translation>
    </message>
</context>
<context>
    <name>ChamberFailure</name>
    <message>
        <source>第 %1 步 %2 误差 %3 °C, 允许 ±%4 °C</source>
        <translation>step %1 %2 error %3 °C, allowed ±%4 °C</translation>
    </message>
    <message>
        <source>第 %1 步 %2 波动 %3 °C, 最多允许 %4 °C</source>
        <translation>step %1 %2 noise %3 °C, at most %4 °C allowed</translation>
    </message>
    <message>
        <source>漏读 %1 次, 最多允许 %2 次</source>
        <translation>%1 polls missed, at most %2 allowed</translation>
    </message>
    <message>
        <source>%1 次读到传感器故障, 最多允许 %2 次</source>
        <translation>%1 polls found a sensor fault, at most %2 allowed</translation>
    </message>
    <message>
        <source>从未应答</source>
        <translation>never answered</translation>
    </message>
</context>
<context>
    <name>ChamberRun</name>
    <message>
        <source>未找到台阶: 参考值从未在稳定带内保持到持续时间</source>
        <translation>no step found: the reference never stayed within the band for the hold time</translation>
    </message>
    <message>
        <source>未找到台阶: 参考值从未在稳定带 (%1 °C) 内保持到持续时间 (%2 s)</source>
        <translation>no step found: the reference never stayed within the band (%1 °C) for the hold time (%2 s)</translation>
    </message>
    <message>
        <source>未标记台阶</source>
        <translation>no step marked</translation>
    </message>
    <message>
        <source>台阶内没有读数</source>
        <translation>no reading in any step</translation>
    </message>
</context>
<context>
    <name>ChamberWindow</name>
    <message>
        <source>未判定: %1</source>
        <translation>Not judged: %1</translation>
    </message>
    <message>
        <source>站号</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>当前值</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>标准差</source>
        <translation>Std. dev.</translation>
    </message>
    <message>
        <source>漏读</source>
        <translation>Misses</translation>
    </message>
    <message>
        <source>判定</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>台阶</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>开始 s</source>
        <translation>Start s</translation>
    </message>
    <message>
        <source>结束 s</source>
        <translation>End s</translation>
    </message>
    <message>
        <source>参考 °C</source>
        <translation>Reference °C</translation>
    </message>
    <message>
        <source>模块间差异 °C</source>
        <translation>Module spread °C</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>Pass</translation>
    </message>
    <message>
        <source>不合格: %1</source>
        <translation>Fail: %1</translation>
    </message>
    <message>
        <source>进行中</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>多模块测试</source>
        <translation>Multi-module test</translation>
    </message>
    <message>
        <source>扫描 1-247</source>
        <translation>Scan 1-247</translation>
    </message>
    <message>
        <source>周期</source>
        <translation>Cycle</translation>
    </message>
    <message>
        <source>参考</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>稳定带</source>
        <translation>Stable within</translation>
    </message>
    <message>
        <source>持续</source>
        <translation>for</translation>
    </message>
    <message>
        <source>温度台阶</source>
        <translation>Temperature step</translation>
    </message>
    <message>
        <source>台阶误差</source>
        <translation>Step error</translation>
    </message>
    <message>
        <source>漏读至多</source>
        <translation>Misses at most</translation>
    </message>
    <message>
        <source>噪声至多</source>
        <translation>Noise at most</translation>
    </message>
    <message>
        <source>不记录 (CSV 文件路径, 每次轮询一行)</source>
        <translation>No record (CSV file path, one line per poll)</translation>
    </message>
    <message>
        <source>记录文件</source>
        <translation>Record file</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>标记台阶</source>
        <translation>Mark step</translation>
    </message>
    <message>
        <source>结束台阶</source>
        <translation>End step</translation>
    </message>
    <message>
        <source>PDF 报告…</source>
        <translation>PDF report…</translation>
    </message>
    <message>
        <source>线路 %1 bit/s: 扫描后计算最短周期</source>
        <translation>Line %1 bit/s: the shortest cycle is known after the scan</translation>
    </message>
    <message>
        <source>站号如 1,2,5-8</source>
        <translation>Stations such as 1,2,5-8</translation>
    </message>
    <message>
        <source>线路 %1 bit/s 可承载: %2 站最短周期 %3 ms</source>
        <translation>Line %1 bit/s: shortest cycle for %2 stations %3 ms</translation>
    </message>
    <message>
        <source>线路 %1 bit/s 可承载: %2 站最短周期 %3 ms (首周期应答最长 %4 ms)</source>
        <translation>Line %1 bit/s: shortest cycle for %2 stations %3 ms (answers took up to %4 ms in the first cycle)</translation>
    </message>
    <message>
        <source> (周期太短)</source>
        <translation> (cycle too short)</translation>
    </message>
    <message>
        <source>输入值</source>
        <translation>Entered value</translation>
    </message>
    <message>
        <source>站 %1 ch1</source>
        <translation>Station %1 ch1</translation>
    </message>
    <message>
        <source>扫描中…</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source>读取 ID…</source>
        <translation>Reading IDs…</translation>
    </message>
    <message>
        <source>结束: %1 个周期</source>
        <translation>Ended: %1 cycles</translation>
    </message>
    <message>
        <source>结束: %1</source>
        <translation>Ended: %1</translation>
    </message>
    <message>
        <source>周期 %1, 用时 %2 ms, 参考 %3 °C</source>
        <translation>Cycle %1, took %2 ms, reference %3 °C</translation>
    </message>
    <message>
        <source> (无应答)</source>
        <translation> (no reply)</translation>
    </message>
    <message>
        <source> (标记)</source>
        <translation> (marked)</translation>
    </message>
    <message>
        <source>PDF 报告</source>
        <translation>PDF report</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>; 模块档案未记录: %1</source>
        <translation>; not in the module history: %1</translation>
    </message>
</context>
<context>
    <name>ErrorCurveChart</name>
    <message>
        <source>当前设置</source>
        <translation>Current settings</translation>
    </message>
    <message>
        <source>新设置</source>
        <translation>New settings</translation>
    </message>
    <message>
        <source>采集点</source>
        <translation>Captured points</translation>
    </message>
    <message>
        <source>温度 (°C)</source>
        <translation>Temperature (°C)</translation>
    </message>
    <message>
        <source>预计误差 (°C)</source>
        <translation>Predicted error (°C)</translation>
    </message>
    <message>
        <source>预计误差: 模块读数 − 实际温度</source>
        <translation>Predicted error: module reading − true temperature</translation>
    </message>
</context>
<context>
    <name>ExceptionReply</name>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>server device failure</translation>
    </message>
    <message>
        <source>已确认, 处理需要较长时间</source>
        <translation>acknowledged, processing takes longer</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>server device busy</translation>
    </message>
    <message>
        <source>存储奇偶性差错</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>gateway target device failed to respond</translation>
    </message>
    <message>
        <source>异常应答: 功能码 %1</source>
        <translation>Exception reply: function %1</translation>
    </message>
    <message>
        <source>, 无异常码</source>
        <translation>, no exception code</translation>
    </message>
    <message>
        <source>, 异常码 %1</source>
        <translation>, exception code %1</translation>
    </message>
</context>
<context>
    <name>GatewayDialog</name>
    <message>
        <source>网络连接</source>
        <translation>Network connection</translation>
    </message>
    <message>
        <source>网关地址 (留空则使用串口):</source>
        <translation>Gateway address (empty: the serial port):</translation>
    </message>
    <message>
        <source>Modbus TCP: tcp://主机:端口 (默认 502); RTU over TCP: rtu+tcp://主机:端口。网关连接为普通 TCP, 不加密。主窗口的按钮仍使用串口。</source>
        <translation>Modbus TCP: tcp://HOST:PORT (502 unless given); RTU over TCP: rtu+tcp://HOST:PORT. The gateway connection is plain TCP, not encrypted. The main window&apos;s buttons keep using the serial port.</translation>
    </message>
</context>
<context>
    <name>HistoryChart</name>
    <message>
        <source>各步误差 (读数 - 参考, °C)</source>
        <translation>Error at each step (reading - reference, °C)</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>误差 °C</source>
        <translation>Error °C</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>工具</source>
        <translation>Tool</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>数值 (原值&gt;写入&gt;读回)</source>
        <translation>Values (before&gt;written&gt;read back)</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>批量配置</source>
        <translation>Batch setup</translation>
    </message>
    <message>
        <source>校准</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>多模块测试</source>
        <translation>Multi-module test</translation>
    </message>
    <message>
        <source>老化测试</source>
        <translation>Soak test</translation>
    </message>
    <message>
        <source>手动写入</source>
        <translation>Written by hand</translation>
    </message>
    <message>
        <source>模块档案</source>
        <translation>Module history</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>读取端口上的模块</source>
        <translation>Read the module on the port</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>导出 PDF</source>
        <translation>Export PDF</translation>
    </message>
    <message>
        <source>模块 ID 为 0..65535, 十进制或 0x5A3C: &quot;%1&quot;</source>
        <translation>A module ID is 0..65535, decimal or 0x5A3C: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>模块 %1 没有档案</source>
        <translation>No history for module %1</translation>
    </message>
    <message>
        <source>模块 %1: %2 条记录</source>
        <translation>Module %1: %2 events</translation>
    </message>
    <message>
        <source>无法读取模块 ID: %1</source>
        <translation>Cannot read the module ID: %1</translation>
    </message>
    <message>
        <source>无法打开 %1</source>
        <translation>Cannot open %1</translation>
    </message>
    <message>
        <source>已导出 %1</source>
        <translation>Exported %1</translation>
    </message>
    <message>
        <source>模块档案 %1</source>
        <translation>Module history %1</translation>
    </message>
    <message>
        <source>PDF 未保存: %1</source>
        <translation>PDF not saved: %1</translation>
    </message>
</context>
<context>
    <name>InputError</name>
    <message>
        <source>站地址</source>
        <translation>Station address</translation>
    </message>
    <message>
        <source>新站地址</source>
        <translation>New station address</translation>
    </message>
    <message>
        <source>CH1偏移值</source>
        <translation>CH1 offset</translation>
    </message>
    <message>
        <source>CH2偏移值</source>
        <translation>CH2 offset</translation>
    </message>
    <message>
        <source>CH1传感器B值</source>
        <translation>CH1 sensor B value</translation>
    </message>
    <message>
        <source>CH2传感器B值</source>
        <translation>CH2 sensor B value</translation>
    </message>
    <message>
        <source>整数</source>
        <translation>whole number</translation>
    </message>
    <message>
        <source>数</source>
        <translation>number</translation>
    </message>
    <message>
        <source>%1必须是 %2 到 %3 之间的%4</source>
        <translation>%1 must be a %4 from %2 to %3</translation>
    </message>
    <message>
        <source>注意: %1 %2 取整后按 %3 发送</source>
        <translation>Note: %1 %2 is rounded and sent as %3</translation>
    </message>
    <message>
        <source>警告: %1 %2 超出模块的设置范围 (%3~%4), 模块可能拒绝; 仍按 %5 发送</source>
        <translation>Warning: %1 %2 is outside the module&apos;s range (%3~%4), the module may refuse it; sent as %5 all the same</translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>语言 / Language</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>LogError</name>
    <message>
        <source>通讯记录文件夹无法写入: %1, 本次不记录通讯</source>
        <translation>the traffic log folder cannot be written: %1; nothing is logged this run</translation>
    </message>
    <message>
        <source>无法写入文件: %1</source>
        <translation>cannot write the file %1</translation>
    </message>
    <message>
        <source>写入通讯记录失败 (磁盘已满?): %1, 通讯照常进行</source>
        <translation>writing the traffic log failed (disk full?): %1; the requests go on</translation>
    </message>
    <message>
        <source>通讯记录已达到大小上限: %1, 今天不再记录</source>
        <translation>the traffic log reached its size cap: %1; nothing more is logged to it</translation>
    </message>
    <message>
        <source>无法读取文件: %1</source>
        <translation>cannot read the file %1</translation>
    </message>
    <message>
        <source>无效的选项: %1</source>
        <translation>cannot use the option %1</translation>
    </message>
</context>
<context>
    <name>LogShow</name>
    <message>
        <source>不是通讯记录文件: %1</source>
        <translation>not a traffic log: %1</translation>
    </message>
    <message>
        <source>最后一行不完整, 已略去</source>
        <translation>the last line is cut short and was left out</translation>
    </message>
    <message numerus="yes">
        <source>%n 行无法读取, 已略去</source>
        <translation>
            <numerusform>%n line could not be read and was left out</numerusform>
            <numerusform>%n lines could not be read and were left out</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindowLender</name>
    <message>
        <source>网关连接正由另一个窗口使用</source>
        <translation>Another window is using the gateway connection</translation>
    </message>
    <message>
        <source>网关 %1 无法连接: %2</source>
        <translation>Gateway %1 cannot be reached: %2</translation>
    </message>
    <message>
        <source>串口未打开: 请先在主窗口打开串口</source>
        <translation>Port not open: open it in the main window first</translation>
    </message>
    <message>
        <source>串口正由另一个窗口使用</source>
        <translation>Another window is using the port</translation>
    </message>
    <message>
        <source>串口 %1 无法使用</source>
        <translation>Port %1 cannot be used</translation>
    </message>
</context>
<context>
    <name>PanelTable</name>
    <message>
        <source>设置范围为(-12.8~+12.7)</source>
        <translation>Range (-12.8~+12.7)</translation>
    </message>
    <message>
        <source>设置范围为(-32768~65535)</source>
        <translation>Range (-32768~65535)</translation>
    </message>
    <message>
        <source>不支持|600|1200|2400|4800|9600|19200|38400|43000|56000|57600|115200</source>
        <translation>n/a|600|1200|2400|4800|9600|19200|38400|43000|56000|57600|115200</translation>
    </message>
    <message>
        <source>实时温度(℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>CH1 温度</source>
        <translation>CH1 temperature</translation>
    </message>
    <message>
        <source>CH2 温度</source>
        <translation>CH2 temperature</translation>
    </message>
    <message>
        <source>读取CH1</source>
        <translation>Read CH1</translation>
    </message>
    <message>
        <source>读取CH2</source>
        <translation>Read CH2</translation>
    </message>
    <message>
        <source>读取所有</source>
        <translation>Read all</translation>
    </message>
    <message>
        <source>0.01度</source>
        <translation>0.01°</translation>
    </message>
    <message>
        <source>偏移值设置</source>
        <translation>Offsets</translation>
    </message>
    <message>
        <source>CH1 偏移值</source>
        <translation>CH1 offset</translation>
    </message>
    <message>
        <source>CH2 偏移值</source>
        <translation>CH2 offset</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>设置所有</source>
        <translation>Write all</translation>
    </message>
    <message>
        <source>传感器B值设置</source>
        <translation>Sensor B values</translation>
    </message>
    <message>
        <source>CH1 B值</source>
        <translation>CH1 B value</translation>
    </message>
    <message>
        <source>CH2 B值</source>
        <translation>CH2 B value</translation>
    </message>
    <message>
        <source>站地址设置</source>
        <translation>Station address</translation>
    </message>
    <message>
        <source>模块站地址</source>
        <translation>Module station address</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>不支持43000</source>
        <translation>43000 not supported</translation>
    </message>
    <message>
        <source>模块波特率</source>
        <translation>Module baud rate</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temperature</translation>
    </message>
    <message>
        <source>硬件随机编号</source>
        <translation>Hardware random ID</translation>
    </message>
    <message>
        <source>硬件编号</source>
        <translation>Hardware ID</translation>
    </message>
    <message>
        <source>NTC阻值(Ω)</source>
        <translation>NTC resistance (Ω)</translation>
    </message>
    <message>
        <source>CH1 NTC阻值</source>
        <translation>CH1 NTC resistance</translation>
    </message>
    <message>
        <source>CH2 NTC阻值</source>
        <translation>CH2 NTC resistance</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>可设置为物理量或AD值显示</source>
        <translation>Can be shown as a physical value or as AD value</translation>
    </message>
    <message>
        <source>模块校验位</source>
        <translation>Module parity</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>PC端不支持1.5，可使用2.0停止位测试</source>
        <translation>The PC does not support 1.5; test with 2.0 stop bits</translation>
    </message>
    <message>
        <source>模块停止位</source>
        <translation>Module stop bits</translation>
    </message>
</context>
<context>
    <name>PanelTableNarrow</name>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
</context>
<context>
    <name>PortProblem</name>
    <message>
        <source>串口 %1 被其他程序占用 (看不到是哪个进程)</source>
        <translation>%1: busy, held by another process (not visible to this user)</translation>
    </message>
    <message>
        <source>串口 %1 被其他程序占用: 进程 %2</source>
        <translation>%1: busy, held by process %2</translation>
    </message>
    <message>
        <source>串口 %1 正被 ModemManager 当作调制解调器探测 (进程 %2); 解决: %3, 或在 udev 规则中为此适配器设置 %4</source>
        <translation>%1: ModemManager is probing it as a modem (process %2); fix: %3, or a udev rule with %4 for this adapter</translation>
    </message>
    <message>
        <source>串口 %1 被盲文显示器驱动 brltty 占用 (进程 %2); 不用盲文显示器时的解决办法: %3</source>
        <translation>%1: claimed by the Braille display driver brltty (process %2); fix, if no Braille display is used: %3</translation>
    </message>
    <message>
        <source>串口 %1 的 FTDI 延迟计时器为 %2 ms: 每次请求的回复最多晚到 %2 ms; 降到 1 ms: %3</source>
        <translation>%1: FTDI latency timer %2 ms, each reply may arrive up to %2 ms late; lower it: %3</translation>
    </message>
    <message>
        <source>无权打开串口 %1: 请把当前用户加入串口用户组 (如 dialout) 后重新登录</source>
        <translation>%1: permission denied; fix: sudo usermod -aG dialout &quot;$USER&quot;, then log in again</translation>
    </message>
</context>
<context>
    <name>PortWatch</name>
    <message>
        <source>串口 COM%1: 等待同一适配器 (%2) 重新接入, 接入后自动重新打开</source>
        <translation>Port COM%1: waiting for the same adapter (%2) to come back; it reopens on its own</translation>
    </message>
    <message>
        <source>串口 COM%1 已重新连接 (%2), 线路设置不变</source>
        <translation>Port COM%1 reconnected (%2), line settings unchanged</translation>
    </message>
</context>
<context>
    <name>ProfileRefusal</name>
    <message>
        <source>&quot;factory&quot; 中有未知的键 &quot;%1&quot;</source>
        <translation>unknown key &quot;%1&quot; in &quot;factory&quot;</translation>
    </message>
    <message>
        <source>未知的键 &quot;%1&quot;</source>
        <translation>unknown key &quot;%1&quot;</translation>
    </message>
    <message>
        <source>参数: %1</source>
        <translation>parameters: %1</translation>
    </message>
    <message>
        <source>出厂波特率 %1 不是电脑串口可用的速率</source>
        <translation>factory baud %1 is not a rate the PC port takes</translation>
    </message>
    <message>
        <source>&quot;factory&quot; 不是对象</source>
        <translation>&quot;factory&quot; is not an object</translation>
    </message>
    <message>
        <source>出厂地址 %1 不在 1 .. 247 之内</source>
        <translation>factory address %1 is outside 1 .. 247</translation>
    </message>
    <message>
        <source>出厂校验 &quot;%1&quot; 不是 none, odd 或 even</source>
        <translation>factory parity &quot;%1&quot; is not none, odd or even</translation>
    </message>
    <message>
        <source>出厂停止位 &quot;%1&quot; 不是 1 或 2</source>
        <translation>factory stop bits &quot;%1&quot; are not 1 or 2</translation>
    </message>
    <message>
        <source>出厂 detect 不是 true 或 false</source>
        <translation>factory detect is not true or false</translation>
    </message>
    <message>
        <source>line-settings-apply &quot;%1&quot; 不是 at-once 或 after-restart</source>
        <translation>line-settings-apply &quot;%1&quot; is not at-once or after-restart</translation>
    </message>
    <message>
        <source>检查 &quot;%1&quot;: 只能检查 ch1, ch2 和 module-temp</source>
        <translation>check &quot;%1&quot;: only ch1, ch2 and module-temp can be checked</translation>
    </message>
    <message>
        <source>检查 &quot;%1&quot; 须恰好有数字 &quot;reference&quot; 和数字 &quot;band&quot;</source>
        <translation>check &quot;%1&quot; needs exactly a number &quot;reference&quot; and a number &quot;band&quot;</translation>
    </message>
    <message>
        <source>检查 &quot;%1&quot;: 参考值 %2 不在 %3 .. %4 之内</source>
        <translation>check &quot;%1&quot;: reference %2 is outside %3 .. %4</translation>
    </message>
    <message>
        <source>检查 &quot;%1&quot;: 允差 %2 不大于 0</source>
        <translation>check &quot;%1&quot;: band %2 is not above 0</translation>
    </message>
    <message>
        <source>&quot;check&quot; 不是对象</source>
        <translation>&quot;check&quot; is not an object</translation>
    </message>
    <message>
        <source>&quot;name&quot; 不是文本</source>
        <translation>&quot;name&quot; is not text</translation>
    </message>
    <message>
        <source>无法读取 %1: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>不是 JSON: %1 (偏移 %2)</source>
        <translation>not JSON: %1 at offset %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 出现了两次</source>
        <translation>&quot;%1&quot; is given twice</translation>
    </message>
    <message>
        <source>&quot;tool&quot; 不是文本</source>
        <translation>&quot;tool&quot; is not text</translation>
    </message>
    <message>
        <source>&quot;id&quot; 不是 0 .. 65535 的模块 ID</source>
        <translation>&quot;id&quot; is not a module ID 0 .. 65535</translation>
    </message>
    <message>
        <source>配置文件中没有 &quot;parameters&quot; 对象</source>
        <translation>no &quot;parameters&quot; object in the profile</translation>
    </message>
    <message>
        <source>配置文件中的 %1 既不是数字也不是单词</source>
        <translation>%1 in the profile is neither a number nor a word</translation>
    </message>
    <message>
        <source>%1 大于 %2 KiB; 配置文件或判据文件不会这么大</source>
        <translation>%1 is larger than %2 KiB; no profile or criteria file is that large</translation>
    </message>
    <message>
        <source>对象未结束</source>
        <translation>unterminated object</translation>
    </message>
    <message>
        <source>键后缺少冒号</source>
        <translation>missing name separator</translation>
    </message>
    <message>
        <source>数组未结束</source>
        <translation>unterminated array</translation>
    </message>
    <message>
        <source>值后缺少逗号</source>
        <translation>missing value separator</translation>
    </message>
    <message>
        <source>非法的值</source>
        <translation>illegal value</translation>
    </message>
    <message>
        <source>文件在数字中结束</source>
        <translation>invalid termination by number</translation>
    </message>
    <message>
        <source>非法的数字</source>
        <translation>illegal number</translation>
    </message>
    <message>
        <source>非法的转义序列</source>
        <translation>invalid escape sequence</translation>
    </message>
    <message>
        <source>非法的 UTF-8 字符串</source>
        <translation>invalid UTF8 string</translation>
    </message>
    <message>
        <source>字符串未结束</source>
        <translation>unterminated string</translation>
    </message>
    <message>
        <source>逗号后缺少对象</source>
        <translation>object is missing after a comma</translation>
    </message>
    <message>
        <source>嵌套太深</source>
        <translation>too deeply nested document</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>too large document</translation>
    </message>
    <message>
        <source>文件末尾有多余内容</source>
        <translation>garbage at the end of the document</translation>
    </message>
</context>
<context>
    <name>ReplyDecoder</name>
    <message>
        <source>错误</source>
        <translation>Fault</translation>
    </message>
    <message>
        <source>接收: <byte value="xd"/>
</source>
        <translation>Received: <byte value="xd"/>
</translation>
    </message>
</context>
<context>
    <name>ReplyMatch</name>
    <message>
        <source>站地址为 %1, 请求的是 %2</source>
        <translation>station %1, asked was %2</translation>
    </message>
    <message>
        <source>功能码为 %1, 请求的是 %2</source>
        <translation>function %1, asked was %2</translation>
    </message>
    <message>
        <source>长度 %1 字节与请求不符</source>
        <translation>length of %1 bytes does not fit the request</translation>
    </message>
</context>
<context>
    <name>RequestOutcome</name>
    <message>
        <source>异常码 %1 %2</source>
        <translation>exception code %1 %2</translation>
    </message>
    <message>
        <source>; 模块此后只应答站地址 %1</source>
        <translation>; from now on the module answers only station %1</translation>
    </message>
    <message>
        <source>, 已把 %1 填入“地址”框</source>
        <translation>, %1 is now in the &quot;Station&quot; box</translation>
    </message>
    <message>
        <source>, 请在“地址”框填入 %1</source>
        <translation>, enter %1 in the &quot;Station&quot; box</translation>
    </message>
    <message>
        <source>; 模块发出本应答后改用新的波特率</source>
        <translation>; after this reply the module uses the new baud rate</translation>
    </message>
    <message>
        <source>; 模块发出本应答后改用 %1 bit/s: 请关闭串口, 在“通迅口”选择 %1 后重新打开</source>
        <translation>; after this reply the module uses %1 bit/s: close the port, choose %1 under &quot;Port&quot; and open it again</translation>
    </message>
    <message>
        <source>%1 (地址 %2, %3)</source>
        <translation>%1 (station %2, %3)</translation>
    </message>
    <message>
        <source>发送: <byte value="xd"/>
</source>
        <translation>Sent: <byte value="xd"/>
</translation>
    </message>
    <message>
        <source>发送失败: %1: %2, 未发出: %3</source>
        <translation>Send failed: %1: %2, not sent: %3</translation>
    </message>
    <message>
        <source>写入成功: %1%2</source>
        <translation>Write succeeded: %1%2</translation>
    </message>
    <message>
        <source>写入失败: %1: %2</source>
        <translation>Write failed: %1: %2</translation>
    </message>
    <message>
        <source>写入失败: %1: 模块拒绝 (%2)</source>
        <translation>Write failed: %1: the module refused (%2)</translation>
    </message>
    <message>
        <source>无应答: </source>
        <translation>No reply: </translation>
    </message>
    <message>
        <source>已取消: %1: 应答未到就发送了新的请求</source>
        <translation>Cancelled: %1: a new request was sent before the reply came</translation>
    </message>
    <message>
        <source>校验错误: 收到 %1 字节, 未解码 (波特率或校验位不对, 或线路有干扰): %2</source>
        <translation>Check error: %1 bytes received, not decoded (wrong baud rate or parity, or noise on the line): %2</translation>
    </message>
    <message>
        <source>应答不符, 未解码: %1: %2</source>
        <translation>Reply does not fit, not decoded: %1: %2</translation>
    </message>
    <message>
        <source>迟到的应答, 已丢弃: </source>
        <translation>Late reply, dropped: </translation>
    </message>
    <message>
        <source>%1: 已发送, 等待应答</source>
        <translation>%1: sent, waiting for the reply</translation>
    </message>
    <message>
        <source>%1: 发送失败, %2</source>
        <translation>%1: send failed, %2</translation>
    </message>
    <message>
        <source>%1: 已应答, 用时 %2 ms</source>
        <translation>%1: answered in %2 ms</translation>
    </message>
    <message>
        <source>%1: 写入成功, 用时 %2 ms</source>
        <translation>%1: written in %2 ms</translation>
    </message>
    <message>
        <source>%1: 写入失败, %2</source>
        <translation>%1: write failed, %2</translation>
    </message>
    <message>
        <source>%1: 异常应答, %2</source>
        <translation>%1: exception reply, %2</translation>
    </message>
    <message>
        <source>%1: 无应答</source>
        <translation>%1: no reply</translation>
    </message>
    <message>
        <source>%1: 已取消</source>
        <translation>%1: cancelled</translation>
    </message>
    <message>
        <source>%1: 校验错误, 应答未解码</source>
        <translation>%1: check error, reply not decoded</translation>
    </message>
    <message>
        <source>%1: 应答不符, 未解码</source>
        <translation>%1: reply does not fit, not decoded</translation>
    </message>
    <message>
        <source>迟到的应答已丢弃</source>
        <translation>Late reply dropped</translation>
    </message>
    <message>
        <source>%1: 等待线路安静后发送</source>
        <translation>%1: waiting for the line to settle, then sent</translation>
    </message>
    <message>
        <source>等待线路安静: %1: 上一请求的应答可能迟到</source>
        <translation>Waiting for the line to settle: %1: the reply to the last request may still come</translation>
    </message>
</context>
<context>
    <name>RequestSession</name>
    <message>
        <source>回显与请求不同</source>
        <translation>the echo differs from the request</translation>
    </message>
    <message>
        <source>应答的寄存器地址或数量与请求不同</source>
        <translation>the register address or count of the reply differs from the request</translation>
    </message>
</context>
<context>
    <name>RequestTable</name>
    <message>
        <source>请先选择<byte value="xd"/>
</source>
        <translation>Please choose first<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>读取CH1</source>
        <translation>Read CH1</translation>
    </message>
    <message>
        <source>读取CH2</source>
        <translation>Read CH2</translation>
    </message>
    <message>
        <source>读取CH1和CH2</source>
        <translation>Read CH1 and CH2</translation>
    </message>
    <message>
        <source>设置CH1偏移值</source>
        <translation>Write CH1 offset</translation>
    </message>
    <message>
        <source>读取CH1偏移值</source>
        <translation>Read CH1 offset</translation>
    </message>
    <message>
        <source>设置CH2偏移值</source>
        <translation>Write CH2 offset</translation>
    </message>
    <message>
        <source>读取CH2偏移值</source>
        <translation>Read CH2 offset</translation>
    </message>
    <message>
        <source>设置所有偏移值</source>
        <translation>Write all offsets</translation>
    </message>
    <message>
        <source>读取所有偏移值</source>
        <translation>Read all offsets</translation>
    </message>
    <message>
        <source>设置CH1 B值</source>
        <translation>Write CH1 B value</translation>
    </message>
    <message>
        <source>读取CH1 B值</source>
        <translation>Read CH1 B value</translation>
    </message>
    <message>
        <source>设置CH2 B值</source>
        <translation>Write CH2 B value</translation>
    </message>
    <message>
        <source>读取CH2 B值</source>
        <translation>Read CH2 B value</translation>
    </message>
    <message>
        <source>设置所有B值</source>
        <translation>Write all B values</translation>
    </message>
    <message>
        <source>读取所有B值</source>
        <translation>Read all B values</translation>
    </message>
    <message>
        <source>设置站地址</source>
        <translation>Write station address</translation>
    </message>
    <message>
        <source>读取站地址</source>
        <translation>Read station address</translation>
    </message>
    <message>
        <source>设置波特率</source>
        <translation>Write baud rate</translation>
    </message>
    <message>
        <source>读取波特率</source>
        <translation>Read baud rate</translation>
    </message>
    <message>
        <source>读取模块温度</source>
        <translation>Read module temperature</translation>
    </message>
    <message>
        <source>读取ID</source>
        <translation>Read ID</translation>
    </message>
    <message>
        <source>读取CH1阻值</source>
        <translation>Read CH1 resistance</translation>
    </message>
    <message>
        <source>读取CH2阻值</source>
        <translation>Read CH2 resistance</translation>
    </message>
    <message>
        <source>读取所有阻值</source>
        <translation>Read all resistances</translation>
    </message>
    <message>
        <source>设置校验</source>
        <translation>Write parity</translation>
    </message>
    <message>
        <source>读取校验</source>
        <translation>Read parity</translation>
    </message>
    <message>
        <source>设置停止位</source>
        <translation>Write stop bits</translation>
    </message>
    <message>
        <source>读取停止位</source>
        <translation>Read stop bits</translation>
    </message>
</context>
<context>
    <name>ShellTable</name>
    <message>
        <source>本软件不支持43000波特率
自动查找功能只能接一个设备
传感器B值可随便设置正负温测量，
温度精确到一位小数点
</source>
        <translation>This tool does not support 43000 baud
Auto-detect works with one device only
Any sensor B value can be set; measures positive and negative temperatures,
temperatures to one decimal place
</translation>
    </message>
    <message>
        <source>KT70 调试软件</source>
        <translation>KT70 Configuration Tool</translation>
    </message>
    <message>
        <source>通迅口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>不支持43000</source>
        <translation>43000 not supported</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>本机串口的停止位 (不支持1.5位)</source>
        <translation>Stop bits of this PC&apos;s port (1.5 not supported)</translation>
    </message>
    <message>
        <source>串口停止位</source>
        <translation>Port stop bits</translation>
    </message>
    <message>
        <source>本机串口的校验位: None 无校验, Odd 奇校验, Even 偶校验</source>
        <translation>Parity of this PC&apos;s port: None, Odd or Even</translation>
    </message>
    <message>
        <source>串口校验位</source>
        <translation>Port parity</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>自动查找</source>
        <translation>Auto-
detect</translation>
    </message>
    <message>
        <source>请先关闭串口</source>
        <translation>Close the port first</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>需要配置的设备的站地址</source>
        <translation>Station address of the device to configure</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station address</translation>
    </message>
    <message>
        <source>监视窗口</source>
        <translation>Monitor</translation>
    </message>
</context>
<context>
    <name>SioStatus</name>
    <message>
        <source>正常</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>串口不存在 (已拔出?)</source>
        <translation>the port does not exist (unplugged?)</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>the port is not open</translation>
    </message>
    <message>
        <source>串口不接受这些参数</source>
        <translation>the port does not accept these settings</translation>
    </message>
    <message>
        <source>串口无法打开</source>
        <translation>the port cannot be opened</translation>
    </message>
    <message>
        <source>无权打开串口 (请把当前用户加入串口用户组, 如 dialout)</source>
        <translation>no permission to open the port (add the current user to the serial port group, such as dialout)</translation>
    </message>
    <message>
        <source>串口被其他程序占用</source>
        <translation>the port is in use by another program</translation>
    </message>
    <message>
        <source>串口无响应 (已拔出?)</source>
        <translation>the port does not respond (unplugged?)</translation>
    </message>
    <message>
        <source>写入超时</source>
        <translation>write timed out</translation>
    </message>
    <message>
        <source>只写出 %1 字节</source>
        <translation>only %1 bytes written</translation>
    </message>
    <message>
        <source>错误 %1</source>
        <translation>error %1</translation>
    </message>
    <message>
        <source>波特率 %1 不受支持</source>
        <translation>baud rate %1 is not supported</translation>
    </message>
    <message>
        <source>串口已经打开</source>
        <translation>the port is already open</translation>
    </message>
    <message>
        <source>串口不接受 %1 bit/s 或所选的停止位, 校验位</source>
        <translation>the port does not accept %1 bit/s or the chosen stop bits or parity</translation>
    </message>
    <message>
        <source>串口 COM%1 未能打开: %2</source>
        <translation>Port COM%1 did not open: %2</translation>
    </message>
</context>
<context>
    <name>SoakCriteria</name>
    <message>
        <source>the band&apos;s reference must be a temperature</source>
        <translation>the band&apos;s reference must be a temperature</translation>
    </message>
    <message>
        <source>the band&apos;s tolerance must be above 0 °C</source>
        <translation>the band&apos;s tolerance must be above 0 °C</translation>
    </message>
    <message>
        <source>comparing the channels needs both CH1 and CH2</source>
        <translation>comparing the channels needs both CH1 and CH2</translation>
    </message>
    <message>
        <source>the band and the noise limit need CH1 or CH2</source>
        <translation>the band and the noise limit need CH1 or CH2</translation>
    </message>
    <message>
        <source>the duration must be longer than zero</source>
        <translation>the duration must be longer than zero</translation>
    </message>
</context>
<context>
    <name>SoakFailure</name>
    <message>
        <source>%1 %2 超出 %3 ± %4</source>
        <translation>%1 %2 outside %3 ± %4</translation>
    </message>
    <message>
        <source>CH1 - CH2 = %1, 相差超过 %2</source>
        <translation>CH1 - CH2 = %1, more than %2 apart</translation>
    </message>
    <message>
        <source>漏读 %1 次, 最多允许 %2 次</source>
        <translation>%1 polls missed, at most %2 allowed</translation>
    </message>
    <message>
        <source>%1 次读到传感器故障, 最多允许 %2 次</source>
        <translation>%1 polls found a sensor fault, at most %2 allowed</translation>
    </message>
    <message>
        <source>%1 标准差 %2, 超过 %3</source>
        <translation>%1 standard deviation %2, more than %3</translation>
    </message>
    <message>
        <source>运行 %1 s 后停止 (应为 %2 s)</source>
        <translation>stopped after %1 s of %2 s</translation>
    </message>
</context>
<context>
    <name>TrendPlot</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
</context>
<context>
    <name>TrendRun</name>
    <message>
        <source>请至少选择一个读数</source>
        <translation>Choose at least one reading</translation>
    </message>
</context>
<context>
    <name>TrendWindow</name>
    <message>
        <source>当前</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>标准差</source>
        <translation>Std. dev.</translation>
    </message>
    <message>
        <source>漂移 /h</source>
        <translation>Drift /h</translation>
    </message>
    <message>
        <source>轮询</source>
        <translation>Polls</translation>
    </message>
    <message>
        <source>丢失</source>
        <translation>Misses</translation>
    </message>
    <message>
        <source>故障</source>
        <translation>Faults</translation>
    </message>
    <message>
        <source>模块温度</source>
        <translation>Module temperature</translation>
    </message>
    <message>
        <source>趋势与记录</source>
        <translation>Trend and record</translation>
    </message>
    <message>
        <source>读数</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>记录到 CSV 文件</source>
        <translation>Record to a CSV file</translation>
    </message>
    <message>
        <source>选择文件...</source>
        <translation>Choose file...</translation>
    </message>
    <message>
        <source>默认文件</source>
        <translation>Default file</translation>
    </message>
    <message>
        <source>发布到 MQTT</source>
        <translation>Publish to MQTT</translation>
    </message>
    <message>
        <source>浸泡/验收测试</source>
        <translation>Soak/acceptance test</translation>
    </message>
    <message>
        <source>时长</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>范围</source>
        <translation>Band</translation>
    </message>
    <message>
        <source>CH1-CH2 之差</source>
        <translation>CH1-CH2 within</translation>
    </message>
    <message>
        <source>丢失至多</source>
        <translation>Misses at most</translation>
    </message>
    <message>
        <source>故障至多</source>
        <translation>Faults at most</translation>
    </message>
    <message>
        <source>标准差至多</source>
        <translation>Std. dev. at most</translation>
    </message>
    <message>
        <source>自动量程</source>
        <translation>Auto scale</translation>
    </message>
    <message>
        <source>复位视图</source>
        <translation>Reset view</translation>
    </message>
    <message>
        <source>导出 PNG...</source>
        <translation>Export PNG...</translation>
    </message>
    <message>
        <source>记录失败: %1</source>
        <translation>Recording failed: %1</translation>
    </message>
    <message>
        <source>正在读取模块 ID...</source>
        <translation>Reading the module ID...</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>轮询中 (模块 ID %1), 不记录</source>
        <translation>Polling (module ID %1), not recording</translation>
    </message>
    <message>
        <source>轮询中 (模块 ID %1), 记录到 %2</source>
        <translation>Polling (module ID %1), recording to %2</translation>
    </message>
    <message>
        <source>未开始: MQTT 设置不可用: %1</source>
        <translation>Not started: the MQTT settings cannot be used: %1</translation>
    </message>
    <message>
        <source>MQTT: 正在连接 %1</source>
        <translation>MQTT: connecting to %1</translation>
    </message>
    <message>
        <source>MQTT: 已连接 %1</source>
        <translation>MQTT: connected to %1</translation>
    </message>
    <message>
        <source>MQTT: 服务器不可达, 读数排队等待 (最多 %1 条)</source>
        <translation>MQTT: broker out of reach, readings wait in a queue (at most %1)</translation>
    </message>
    <message>
        <source>未开始: %1</source>
        <translation>Not started: %1</translation>
    </message>
    <message>
        <source>串口已断开: 每次轮询记为丢失, 串口恢复后自动继续</source>
        <translation>Port disconnected: each poll counts as missed; polling goes on when the port is back</translation>
    </message>
    <message>
        <source>串口已恢复, 继续轮询</source>
        <translation>Port back, polling goes on</translation>
    </message>
    <message>
        <source>测试进行中, 目前全部判据合格</source>
        <translation>Test running, every criterion passed so far</translation>
    </message>
    <message>
        <source>首个不合格: %1
在 %2 s (%3)</source>
        <translation>First failure: %1
at %2 s (%3)</translation>
    </message>
    <message>
        <source>全部判据合格</source>
        <translation>Every criterion passed</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>已停止, 记录在 %1</source>
        <translation>Stopped, recorded in %1</translation>
    </message>
    <message>
        <source>图像已保存: %1</source>
        <translation>Image saved: %1</translation>
    </message>
    <message>
        <source>图像无法保存: %1</source>
        <translation>Image not saved: %1</translation>
    </message>
    <message>
        <source>整个运行</source>
        <translation>Whole run</translation>
    </message>
    <message>
        <source>最近</source>
        <translation>Recent</translation>
    </message>
    <message>
        <source>每次轮询的读数发布到 MQTT 服务器 (地址, 主题和凭据见设置文件 %1)</source>
        <translation>Each poll&apos;s readings go to the MQTT broker (address, topic and credentials in the settings file %1)</translation>
    </message>
    <message>
        <source>模块档案未记录: %1</source>
        <translation>Not in the module history: %1</translation>
    </message>
</context>
<context>
    <name>UnitFailure</name>
    <message>
        <source>站号 %1</source>
        <translation>station %1</translation>
    </message>
    <message>
        <source>%1, %2, 站号 %3</source>
        <translation>%1 at %2, station %3</translation>
    </message>
    <message>
        <source>%2 秒内 %1 没有模块应答 (%3)</source>
        <translation>no module answered at %1 within %2 s (%3)</translation>
    </message>
    <message>
        <source>重启后应答的是另一个模块 (ID %1)</source>
        <translation>another module (ID %1) answered after the restart</translation>
    </message>
    <message>
        <source>模块已确认 %1, 但在 %2 不应答: %3</source>
        <translation>the module acknowledged %1 and did not answer there (%2): %3</translation>
    </message>
    <message>
        <source>无法重新打开 %1</source>
        <translation>cannot reopen %1</translation>
    </message>
    <message>
        <source>%1 %2 超出 %3 ± %4</source>
        <translation>%1 %2 is outside %3 ± %4</translation>
    </message>
    <message>
        <source>%1: 传感器故障</source>
        <translation>%1: sensor fault</translation>
    </message>
</context>
<context>
    <name>UnitFailureText</name>
    <message>
        <source>成功</source>
        <translation>ok</translation>
    </message>
    <message>
        <source>没有这个串口</source>
        <translation>no such port</translation>
    </message>
    <message>
        <source>无权打开串口 (用户是否在 dialout 组?)</source>
        <translation>permission denied (is the user in the dialout group?)</translation>
    </message>
    <message>
        <source>串口被其他程序占用</source>
        <translation>port in use by another program</translation>
    </message>
    <message>
        <source>不是串口</source>
        <translation>not a serial port</translation>
    </message>
    <message>
        <source>串口不支持这些线路设置</source>
        <translation>the port does not support these line settings</translation>
    </message>
    <message>
        <source>无法打开串口</source>
        <translation>the port could not be opened</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>port not open</translation>
    </message>
    <message>
        <source>请求未能发出</source>
        <translation>the request could not be sent</translation>
    </message>
    <message>
        <source>串口已断开</source>
        <translation>port lost</translation>
    </message>
    <message>
        <source>网关关闭了连接</source>
        <translation>gateway closed the connection</translation>
    </message>
    <message>
        <source>网关的应答已丢弃</source>
        <translation>gateway reply dropped</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>应答CRC校验错误</source>
        <translation>reply failed its CRC check</translation>
    </message>
    <message>
        <source>应答与请求不符</source>
        <translation>reply does not match the request</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>只读</source>
        <translation>read-only</translation>
    </message>
    <message>
        <source>已发送</source>
        <translation>sent</translation>
    </message>
    <message>
        <source>应答未到就发送了新的请求</source>
        <translation>replaced by a newer request before its reply came</translation>
    </message>
    <message>
        <source>迟到的应答, 已丢弃</source>
        <translation>late, dropped</translation>
    </message>
    <message>
        <source>等待线路安静: 上一请求的应答可能迟到</source>
        <translation>waiting for the line to settle after a missed reply</translation>
    </message>
    <message>
        <source>异常码 %1 (%2)</source>
        <translation>exception %1 (%2)</translation>
    </message>
    <message>
        <source>异常码 %1</source>
        <translation>exception %1</translation>
    </message>
    <message>
        <source>找不到主机 %1</source>
        <translation>host %1 not found</translation>
    </message>
    <message>
        <source>%1 拒绝连接</source>
        <translation>connection refused by %1</translation>
    </message>
    <message>
        <source>3 秒内 %1 没有网关应答</source>
        <translation>no gateway at %1 within 3 s</translation>
    </message>
    <message>
        <source>没有参数 &quot;%1&quot;</source>
        <translation>unknown parameter &quot;%1&quot;</translation>
    </message>
    <message>
        <source>%1 不是此参数可取的值</source>
        <translation>%1 is not a value this parameter takes</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 不是此参数可取的值</source>
        <translation>&quot;%1&quot; is not a value this parameter takes</translation>
    </message>
    <message>
        <source>写入 %1, 读回 %2</source>
        <translation>wrote %1 but read back %2</translation>
    </message>
    <message>
        <source>, 跳过 %1 个杂散字节</source>
        <translation>, %1 stray bytes skipped</translation>
    </message>
</context>
<context>
    <name>WindowWriteHistory</name>
    <message>
        <source>未读取模块ID, 此次写入未记入模块档案</source>
        <translation>Module ID not read: this write is not in the module history</translation>
    </message>
    <message>
        <source>模块档案未记录: %1</source>
        <translation>Not in the module history: %1</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>批量配置</source>
        <translation>Batch setup</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>网络连接…</source>
        <translation>Network connection…</translation>
    </message>
    <message>
        <source>KT70 热敏电阻变送器 调试软 %1 V1.1</source>
        <translation>KT70 Thermistor Transmitter Tool %1 V1.1</translation>
    </message>
    <message>
        <source>显示时间</source>
        <translation>Show time</translation>
    </message>
    <message>
        <source>保存记录…</source>
        <translation>Save monitor…</translation>
    </message>
    <message>
        <source>通讯记录</source>
        <translation>Traffic log</translation>
    </message>
    <message>
        <source>通讯记录保存天数…</source>
        <translation>Traffic log keep days…</translation>
    </message>
    <message>
        <source>打开日志文件夹</source>
        <translation>Open log folder</translation>
    </message>
    <message>
        <source>保存记录</source>
        <translation>Save monitor</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>记录已保存: %1</source>
        <translation>Monitor saved: %1</translation>
    </message>
    <message>
        <source>保存天数:</source>
        <translation>Days to keep:</translation>
    </message>
    <message>
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>自动查找</source>
        <translation>Auto-detect</translation>
    </message>
    <message>
        <source>请先关闭串口</source>
        <translation>Close the port first</translation>
    </message>
    <message>
        <source>高级参数</source>
        <translation>Advanced settings</translation>
    </message>
    <message>
        <source>没有记住的波特率: 已选择模块常用的 %1</source>
        <translation>No remembered baud rate: chose the module&apos;s usual %1</translation>
    </message>
    <message>
        <source>无权打开串口 %1: 请把当前用户加入串口用户组 (如 dialout) 后重新登录</source>
        <translation>No permission to open port %1: add the current user to the serial port group (such as dialout) and log in again</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>未发现串口!</source>
        <translation>No serial port found!</translation>
    </message>
    <message>
        <source>串口 COM%1 已断开, 请检查连接后重新打开</source>
        <translation>Port COM%1 disconnected; check the connection and open it again</translation>
    </message>
    <message>
        <source>串口未打开!</source>
        <translation>The port is not open!</translation>
    </message>
    <message>
        <source>上次读数: %1</source>
        <translation>Last reading: %1</translation>
    </message>
    <message>
        <source>趋势与记录</source>
        <translation>Trend and record</translation>
    </message>
    <message>
        <source>记录文件</source>
        <translation>Record file</translation>
    </message>
    <message>
        <source>导出图像</source>
        <translation>Export image</translation>
    </message>
    <message>
        <source>%1正在轮询: 串口由它使用, 请求按钮已停用</source>
        <translation>%1 is polling: it uses the port, the request buttons are disabled</translation>
    </message>
    <message>
        <source>%1已停止轮询: 串口交还主窗口</source>
        <translation>%1 stopped polling: the port is back with the main window</translation>
    </message>
    <message>
        <source>传感器校准</source>
        <translation>Sensor calibration</translation>
    </message>
    <message>
        <source>多模块测试</source>
        <translation>Multi-module test</translation>
    </message>
    <message>
        <source>模块档案</source>
        <translation>Module history</translation>
    </message>
</context>
<context>
    <name>frmSplash</name>
    <message>
        <source>KT70 温度变送模块调试软件 Veltrona</source>
        <translation>KT70 temperature transmitter tool Veltrona</translation>
    </message>
    <message>
        <source>启动画面</source>
        <translation>Splash screen</translation>
    </message>
    <message>
        <source>版权信息</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>软件名称</source>
        <translation>Program name</translation>
    </message>
    <message>
        <source>厂商网址</source>
        <translation>Maker&apos;s web site</translation>
    </message>
</context>
</TS>
