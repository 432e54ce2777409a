<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ChannelTip</name>
    <message>
        <source>发射频率</source>
        <translation>TX </translation>
    </message>
    <message>
        <source>接收频率</source>
        <translation> RX </translation>
    </message>
</context>
<context>
    <name>ContinuousSend</name>
    <message>
        <source>连发数据设置</source>
        <translation>Continuous Send Settings</translation>
    </message>
    <message>
        <source>正在发送数据...........</source>
        <translation>Sending data...........</translation>
    </message>
    <message>
        <source>数据形式</source>
        <translation>Data form</translation>
    </message>
    <message>
        <source>用户数据</source>
        <translation>User data</translation>
    </message>
    <message>
        <source>标准数据</source>
        <translation>Standard data</translation>
    </message>
    <message>
        <source>传输次数</source>
        <translation>Number of sends</translation>
    </message>
    <message>
        <source>直到被用户中断</source>
        <translation>Until stopped by the user</translation>
    </message>
    <message>
        <source>发射次数</source>
        <translation>Send count</translation>
    </message>
    <message>
        <source>时间间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>串口设置</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>发送次数</source>
        <translation>Sends</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>COM%1,%2Bps</source>
        <translation>COM%1,%2Bps</translation>
    </message>
    <message>
        <source>时间间隔“%1”无效：请输入 1 到 65535 之间的毫秒数！</source>
        <translation>Interval &quot;%1&quot; is not valid: enter a number of milliseconds from 1 to 65535!</translation>
    </message>
    <message>
        <source>用户数据文件中没有数据，请先建立用户数据，或选择标准数据！</source>
        <translation>The user data file holds no data: create user data first, or choose standard data!</translation>
    </message>
    <message>
        <source>被动模式下每帧最多只能发送 255 字节，用户数据有 %1 字节，无法发送！<byte value="xd"/><byte value="xd"/>请减少用户数据，或选择标准数据。</source>
        <translation>In passive mode a frame carries at most 255 bytes; the user data has %1 bytes and cannot be sent!<byte value="xd"/><byte value="xd"/>Shorten the user data, or choose standard data.</translation>
    </message>
    <message>
        <source>发送次数已达到上限 %1 次，发送结束。</source>
        <translation>The send count reached its limit of %1; sending ended.</translation>
    </message>
    <message>
        <source>链路统计</source>
        <translation>Link statistics</translation>
    </message>
    <message>
        <source>复制统计</source>
        <translation>Copy Statistics</translation>
    </message>
    <message>
        <source>链路统计结果</source>
        <translation>Link Statistics Results</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>尚未发送数据块。</source>
        <translation>No block sent yet.</translation>
    </message>
    <message>
        <source>已发送 %1 块，没有收到任何返回数据：对端没有环回。<byte value="xd"/>
（数据块 %2 毫秒内未返回即计为丢失）</source>
        <translation>%1 blocks sent and nothing came back: the far end does not loop back.<byte value="xd"/>
(a block not back within %2 ms counts as lost)</translation>
    </message>
    <message>
        <source>发送块数：%1</source>
        <translation>Blocks sent: %1</translation>
    </message>
    <message>
        <source>完好返回：%1</source>
        <translation>Returned intact: %1</translation>
    </message>
    <message>
        <source>丢失：%1（%2）</source>
        <translation>Lost: %1 (%2)</translation>
    </message>
    <message>
        <source>损坏：%1</source>
        <translation>Damaged: %1</translation>
    </message>
    <message>
        <source>等待返回：%1</source>
        <translation>Awaiting return: %1</translation>
    </message>
    <message>
        <source>误码：%1 / %2 位，误码率 %3</source>
        <translation>Bit errors: %1 / %2 bits, bit error rate %3</translation>
    </message>
    <message>
        <source>往返时间：最近 %1，中位 %2，99% %3</source>
        <translation>Round trip: last %1, median %2, 99% %3</translation>
    </message>
    <message>
        <source>迟到、重复或多余的数据段：%1</source>
        <translation>Late, repeated or extra pieces: %1</translation>
    </message>
    <message>
        <source>（数据块 %1 毫秒内未返回即计为丢失）</source>
        <translation>(a block not back within %1 ms counts as lost)</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>—</source>
        <translation>—</translation>
    </message>
    <message>
        <source>-%1 分钟</source>
        <translation>-%1 min</translation>
    </message>
    <message>
        <source>-%1 秒</source>
        <translation>-%1 s</translation>
    </message>
    <message>
        <source>现在</source>
        <translation>now</translation>
    </message>
    <message>
        <source>发送被提前停止：已发送 %1 块（计划 %2 块）。</source>
        <translation>Stopped early: %1 of %2 blocks sent.</translation>
    </message>
    <message>
        <source>往返时间：未知，%1 个数据块在途</source>
        <translation>Round trip: unknown, %1 blocks in flight</translation>
    </message>
    <message>
        <source>丢包率</source>
        <translation>Loss</translation>
    </message>
    <message>
        <source>误码率（对数）</source>
        <translation>Bit error rate (log)</translation>
    </message>
    <message>
        <source>，最近 %1 块 %2</source>
        <translation>, last %1 blocks %2</translation>
    </message>
    <message>
        <source>已发送 %1 / %2，已用 %3，剩余 %4</source>
        <translation>Sent %1 / %2, elapsed %3, remaining %4</translation>
    </message>
    <message>
        <source>已发送 %1 / %2，用时 %3</source>
        <translation>Sent %1 / %2, took %3</translation>
    </message>
    <message>
        <source>已发送 %1，已用 %2</source>
        <translation>Sent %1, elapsed %2</translation>
    </message>
    <message>
        <source>已发送 %1，用时 %2</source>
        <translation>Sent %1, took %2</translation>
    </message>
    <message>
        <source>全程</source>
        <translation>Whole run</translation>
    </message>
    <message>
        <source>最近 %1 分钟</source>
        <translation>Last %1 min</translation>
    </message>
    <message>
        <source>标记(&amp;M)……</source>
        <translation>&amp;Mark…</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Marker</translation>
    </message>
    <message>
        <source>在第 %1 块处加标记。备注（可不填，如“2 公里，山坡”）：</source>
        <translation>Marker at block %1. Note (optional, e.g. “2 km, hill”):</translation>
    </message>
    <message>
        <source>标记：</source>
        <translation>Markers:</translation>
    </message>
    <message>
        <source>M%1：第 %2 块，%3 %4</source>
        <translation>M%1: block %2, %3 %4</translation>
    </message>
    <message>
        <source>数据块：%1，%2 字节</source>
        <translation>Block: %1, %2 bytes</translation>
    </message>
    <message>
        <source>发射次数：%1</source>
        <translation>Count: %1</translation>
    </message>
    <message>
        <source>保存结果……</source>
        <translation>Save Results…</translation>
    </message>
    <message>
        <source>保存链路测试结果（报告为文本，数据块序列另存为同名 .csv 文件，已有文件将被替换）</source>
        <translation>Save the link test results (the report as text, the per-block series beside it as a .csv file of the same name; existing files are replaced)</translation>
    </message>
    <message>
        <source>链路测试报告</source>
        <translation>Link test report</translation>
    </message>
    <message>
        <source>已保存报告 %1<byte value="xd"/>和数据块序列 %2</source>
        <translation>Saved the report %1<byte value="xd"/>and the per-block series %2</translation>
    </message>
    <message>
        <source>无法保存 %1：%2</source>
        <translation>Could not save %1: %2</translation>
    </message>
</context>
<context>
    <name>DataFiles</name>
    <message>
        <source>数据文件中没有数据,确定后将建立用户数据00H,11H！</source>
        <translation>The data file holds no data; OK creates the user data 00H,11H!</translation>
    </message>
</context>
<context>
    <name>DataTests</name>
    <message>
        <source>请输入数据！结束输入后，请按回车！</source>
        <translation>Enter the data! Press Enter when done!</translation>
    </message>
    <message>
        <source>您可以修改数据了！结束修改后，请按回车！</source>
        <translation>You can change the data now! Press Enter when done!</translation>
    </message>
    <message>
        <source>数据字节数   </source>
        <translation>Data bytes   </translation>
    </message>
    <message>
        <source>数据文件中没有数据,确定后请建立用户数据！</source>
        <translation>The data file holds no data; after OK, please create user data!</translation>
    </message>
    <message>
        <source>用户数据共有 %1 字节，被动模式下一帧最多只能发送 255 字节（帧中的字节数只占一个字节）。<byte value="xd"/><byte value="xd"/>数据没有发送，请修改用户数据。</source>
        <translation>The user data has %1 bytes; in passive mode a frame carries at most 255 bytes (the frame holds the count in one byte).<byte value="xd"/><byte value="xd"/>Nothing was sent; change the user data.</translation>
    </message>
    <message>
        <source>记录接收数据……</source>
        <translation>Log Received Data…</translation>
    </message>
    <message>
        <source>停止记录接收数据</source>
        <translation>Stop Logging Received Data</translation>
    </message>
    <message>
        <source>记录接收数据到文件（选择已有的文件时，在其末尾接着记录）</source>
        <translation>Log received data to a file (an existing file is continued at its end)</translation>
    </message>
    <message>
        <source>无法打开记录文件 %1：<byte value="xd"/><byte value="xd"/>%2<byte value="xd"/><byte value="xd"/>接收数据没有记录。</source>
        <translation>Cannot open the log file %1:<byte value="xd"/><byte value="xd"/>%2<byte value="xd"/><byte value="xd"/>The received data is not logged.</translation>
    </message>
    <message>
        <source>写入记录文件 %1 失败：<byte value="xd"/><byte value="xd"/>%2<byte value="xd"/><byte value="xd"/>记录已经停止，此前记录的数据保留在文件中。</source>
        <translation>Writing the log file %1 failed:<byte value="xd"/><byte value="xd"/>%2<byte value="xd"/><byte value="xd"/>Logging stopped; the data logged so far stays in the file.</translation>
    </message>
</context>
<context>
    <name>FilePicker</name>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>%1 文件</source>
        <translation>%1 File</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>zh_CN</source>
        <translation>en_US</translation>
    </message>
    <message>
        <source>所有文件</source>
        <translation>All files</translation>
    </message>
</context>
<context>
    <name>KconCli</name>
    <message>
        <source>无效的端口号 %1：%2 不存在。请给出正确的端口号。</source>
        <translation>invalid port number %1: %2 does not exist. Give a correct port number.</translation>
    </message>
    <message>
        <source>端口 %1（%2）已被打开。请给出正确的端口号，或关闭占用它的程序。</source>
        <translation>port %1 (%2) is already open. Give a correct port number, or close the program that holds it.</translation>
    </message>
    <message>
        <source>串口 %1 不存在。请给出正确的设备路径。</source>
        <translation>serial port %1 does not exist. Give a correct device path.</translation>
    </message>
    <message>
        <source>串口 %1 已被打开。请关闭占用它的程序，或换一个设备。</source>
        <translation>serial port %1 is already open. Close the program that holds it, or give another device.</translation>
    </message>
    <message>
        <source>没有打开串口 %1 的权限。请管理员给当前用户该设备的读写权限（Debian：把用户加入 dialout 组，然后重新登录）。</source>
        <translation>no permission to open serial port %1. Ask the administrator to give the current user read and write access to the device (Debian: add the user to the group dialout, then log in again).</translation>
    </message>
    <message>
        <source>无法打开串口 %1！请检查串口设备。</source>
        <translation>cannot open serial port %1! Check the serial device.</translation>
    </message>
    <message>
        <source>串口 %1 的连接已断开，串口已关闭。请检查连接。</source>
        <translation>the connection on serial port %1 was lost and the port closed. Check the connection.</translation>
    </message>
    <message>
        <source>设置对话框没有出现</source>
        <translation>the set-up dialog did not come</translation>
    </message>
    <message>
        <source>%1 上以 %2 没有模块应答：%4 毫秒内没有收到在线查询（%3）的应答。</source>
        <translation>no module answered on %1 at %2: no reply to the presence query (%3) within %4 ms.</translation>
    </message>
    <message>
        <source>%1 上没有找到模块：18 种速率和数据位方式都没有应答。</source>
        <translation>no module found on %1: none of the 18 speeds and data-bit modes was answered.</translation>
    </message>
    <message>
        <source>模块不再应答：没有收到%1（%2）的应答。</source>
        <translation>the module stopped answering: no reply to the %1 (%2).</translation>
    </message>
    <message>
        <source>模块在状态查询中途不再应答。</source>
        <translation>the module stopped answering during the status pass.</translation>
    </message>
    <message>
        <source>%2之后模块没有应答在线查询（%1）。</source>
        <translation>the module did not answer the presence query (%1) after %2.</translation>
    </message>
    <message>
        <source>模块在 %2 毫秒内没有应答速率设置（%1）；串口仍为 %3。</source>
        <translation>the module did not answer the speed set (%1) within %2 ms; the port stays at %3.</translation>
    </message>
    <message>
        <source>至此已发送并读回：%1。</source>
        <translation>sent and read back so far: %1.</translation>
    </message>
    <message>
        <source>没有设置任何一项。</source>
        <translation>nothing was set.</translation>
    </message>
    <message>
        <source>已发送，但没有按新格式读回：%1。</source>
        <translation>sent, but not read back in the new format: %1.</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>频率查询</source>
        <translation>frequency query</translation>
    </message>
    <message>
        <source>工作模式查询</source>
        <translation>mode query</translation>
    </message>
    <message>
        <source>被动地址查询</source>
        <translation>address query</translation>
    </message>
    <message>
        <source>版本查询</source>
        <translation>version query</translation>
    </message>
    <message>
        <source>数据位查询</source>
        <translation>data-bits query</translation>
    </message>
    <message>
        <source>工作形式查询</source>
        <translation>work-form query</translation>
    </message>
    <message>
        <source>主从站点查询</source>
        <translation>station query</translation>
    </message>
    <message>
        <source>频率设置</source>
        <translation>the frequency set</translation>
    </message>
    <message>
        <source>工作模式设置</source>
        <translation>the mode set</translation>
    </message>
    <message>
        <source>被动地址设置</source>
        <translation>the address set</translation>
    </message>
    <message>
        <source>工作形式设置</source>
        <translation>the work-form set</translation>
    </message>
    <message>
        <source>主从站点设置</source>
        <translation>the station set</translation>
    </message>
    <message>
        <source>速率设置</source>
        <translation>the speed set</translation>
    </message>
    <message>
        <source>数据位设置（%1）</source>
        <translation>the data-bits set (%1)</translation>
    </message>
    <message>
        <source>各项设置</source>
        <translation>the sets</translation>
    </message>
    <message>
        <source>被动地址只能在被动模式下设置；模块报告的是 %1（请先用 --mode passive）。</source>
        <translation>the passive address can only be set in passive mode; the module reports %1 (use --mode passive first).</translation>
    </message>
    <message>
        <source>%1 没有被模块采用：应为 %2，模块报告 %3。</source>
        <translation>%1 was not taken: expected %2, the module reports %3.</translation>
    </message>
    <message>
        <source>（主从站点只在省电形式下读出）</source>
        <translation>(the station is read only in the power-saving form)</translation>
    </message>
    <message>
        <source>无</source>
        <translation>nothing</translation>
    </message>
    <message>
        <source>--freq-file：%1：%2</source>
        <translation>--freq-file: %1: %2</translation>
    </message>
    <message>
        <source>--freq-file：%1 中没有第 %2 频道：文件在这一记录之前就结束了。</source>
        <translation>--freq-file: %1 holds no channel %2: it ends before the record does.</translation>
    </message>
    <message>
        <source>--freq-file：%1 的第 %2 频道不是十二位十进制数字；它会把模块调到没有人选过的频率。</source>
        <translation>--freq-file: channel %2 of %1 is not twelve decimal digits; it would tune the module to a frequency nobody chose.</translation>
    </message>
    <message>
        <source>--file：%1：%2</source>
        <translation>--file: %1: %2</translation>
    </message>
    <message>
        <source>控制台没有发送：%1</source>
        <translation>the console did not send: %1</translation>
    </message>
    <message>
        <source>没有数据返回：对端没有把数据块环回。</source>
        <translation>nothing came back: the far end does not loop the blocks back.</translation>
    </message>
    <message>
        <source>丢失率 %1 % 高于 --max-loss %2 %。</source>
        <translation>loss %1 % is above --max-loss %2 %.</translation>
    </message>
    <message>
        <source>误码率 %1 高于 --max-ber %2。</source>
        <translation>bit error rate %1 is above --max-ber %2.</translation>
    </message>
    <message>
        <source>接收记录已停止：%1 无法写入：%2。</source>
        <translation>the receive log stopped: %1 could not be written: %2.</translation>
    </message>
    <message>
        <source>--output：%1：%2</source>
        <translation>--output: %1: %2</translation>
    </message>
    <message>
        <source>无法把结果写到标准输出：%1。</source>
        <translation>cannot write the results to standard output: %1.</translation>
    </message>
    <message>
        <source>--pcapng：无法写入 %1：%2</source>
        <translation>--pcapng: cannot write %1: %2</translation>
    </message>
    <message>
        <source>无法建立临时目录：%1</source>
        <translation>cannot make a temporary directory: %1</translation>
    </message>
    <message>
        <source>这个版本缺少英文翻译；消息以中文给出。</source>
        <translation>the English translation is missing from this build; messages are in Chinese.</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>是目录，不是文件</source>
        <translation>is a directory, not a file</translation>
    </message>
    <message>
        <source>不是普通文件（而是 FIFO、套接字或设备）；请给出一个文件</source>
        <translation>is not a regular file (a FIFO, socket or device); give a file</translation>
    </message>
    <message>
        <source>它所在的目录 %1 不存在</source>
        <translation>its directory %1 does not exist</translation>
    </message>
    <message>
        <source>无法写入（没有权限）</source>
        <translation>cannot be written (permissions)</translation>
    </message>
    <message>
        <source>误包率 %1 % 高于 --max-per %2 %。</source>
        <translation>packet error rate %1 % is above --max-per %2 %.</translation>
    </message>
    <message>
        <source>链路测试被中断：已发送 %1 块（计划 %2 块）；结果未判定。</source>
        <translation>link test interrupted after %1 of %2 blocks; no verdict.</translation>
    </message>
    <message>
        <source>已发送 %1 / %2 块，用时 %3，剩余 %4；%5</source>
        <translation>sent %1 / %2 blocks, elapsed %3, remaining %4; %5</translation>
    </message>
    <message>
        <source>已发送 %1 块，用时 %2；%3</source>
        <translation>sent %1 blocks, elapsed %2; %3</translation>
    </message>
    <message>
        <source>误包率 最近 %1，总计 %2；误码率 最近 %3，总计 %4</source>
        <translation>PER last %1, total %2; BER last %3, total %4</translation>
    </message>
    <message>
        <source>—</source>
        <translation>—</translation>
    </message>
    <message>
        <source>主从站点只在省电形式下读出，设置后无法核对；模块报告的是 %1（请同时用 --work-form power-saving）。</source>
        <translation>the station is read back only in the power-saving form, so it could not be verified; the module reports %1 (add --work-form power-saving).</translation>
    </message>
    <message>
        <source>--blocks：%1：%2</source>
        <translation>--blocks: %1: %2</translation>
    </message>
    <message>
        <source>抓包已停止：%1 无法写入：%2。此前记录的帧保留在文件中。</source>
        <translation>the capture stopped: %1 could not be written: %2. The frames recorded before it stay in the file.</translation>
    </message>
    <message>
        <source>配置文件 %1：%2</source>
        <translation>profile %1: %2</translation>
    </message>
    <message>
        <source>模块的设置没有全部读出：%1。</source>
        <translation>the module&apos;s settings were not all read: %1.</translation>
    </message>
    <message>
        <source>模块版本 %1 与配置文件的 %2 不同：没有写入任何设置（--any-version 仍然写入）。</source>
        <translation>the module&apos;s version %1 is not the profile&apos;s %2: nothing was written (--any-version writes anyway).</translation>
    </message>
    <message>
        <source>按配置文件设置没有结束：模块不再应答。</source>
        <translation>setting the module by the profile did not end: the module stopped answering.</translation>
    </message>
    <message>
        <source>无法读取配置文件 %1：%2</source>
        <translation>Cannot read the profile %1: %2</translation>
    </message>
    <message>
        <source>记录库不可用，未开始验证：%1</source>
        <translation>The record store cannot be used, so no proof was started: %1</translation>
    </message>
    <message>
        <source>本次验证的记录未能写入 %1：%2。结论记为 error。</source>
        <translation>The record of this proof could not be written to %1: %2. The verdict is error.</translation>
    </message>
    <message>
        <source>步骤 %1 开始</source>
        <translation>Step %1 begins</translation>
    </message>
    <message>
        <source>验证没有结束：模块不再应答。</source>
        <translation>The proof did not end: the module stopped answering.</translation>
    </message>
    <message>
        <source>单元 %1 验证结论 %2：%3</source>
        <translation>Unit %1: %2: %3</translation>
    </message>
    <message>
        <source>记录库 %1 不存在；用 --records 给出记录库文件。</source>
        <translation>There is no record store %1; give the record store file with --records.</translation>
    </message>
    <message>
        <source>记录库 %1 中没有符合条件的记录。</source>
        <translation>The record store %1 holds no record that matches.</translation>
    </message>
    <message>
        <source>%1 条记录等待上传到记录服务器；上次失败的原因：%2</source>
        <translation>%1 records wait for the records server; the last copy failed: %2</translation>
    </message>
</context>
<context>
    <name>LinkMonitor</name>
    <message>
        <source>通信监视……</source>
        <translation>Link Monitor…</translation>
    </message>
    <message>
        <source>通信监视</source>
        <translation>Link Monitor</translation>
    </message>
    <message>
        <source>时间(ms)</source>
        <translation>Time (ms)</translation>
    </message>
    <message>
        <source>间隔(ms)</source>
        <translation>Gap (ms)</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>DTR</source>
        <translation>DTR</translation>
    </message>
    <message>
        <source>RTS</source>
        <translation>RTS</translation>
    </message>
    <message>
        <source>十六进制</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>字符</source>
        <translation>ASCII</translation>
    </message>
    <message>
        <source>含义</source>
        <translation>Meaning</translation>
    </message>
    <message>
        <source>时刻 %1</source>
        <translation>Time of day: %1</translation>
    </message>
    <message>
        <source>方向：</source>
        <translation>Direction:</translation>
    </message>
    <message>
        <source>双向</source>
        <translation>Both</translation>
    </message>
    <message>
        <source>类别：</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>命令和应答</source>
        <translation>Commands and replies</translation>
    </message>
    <message>
        <source>线路事件</source>
        <translation>Line events</translation>
    </message>
    <message>
        <source>查找：</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>复制所选行</source>
        <translation>Copy Selected Rows</translation>
    </message>
    <message>
        <source>保存……</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>共 %1 行，显示 %2 行，已丢弃 %3 行</source>
        <translation>%1 rows, %2 shown, %3 dropped</translation>
    </message>
    <message>
        <source>（已暂停）</source>
        <translation> (paused)</translation>
    </message>
    <message>
        <source>已保存 %1 行到 %2</source>
        <translation>Saved %1 rows to %2</translation>
    </message>
    <message>
        <source>无法保存文件 %1：<byte value="xd"/><byte value="xd"/>%2</source>
        <translation>Cannot save the file %1:<byte value="xd"/><byte value="xd"/>%2</translation>
    </message>
    <message>
        <source>保存通信记录（同名文件将被替换）</source>
        <translation>Save the link record (a file of the same name is replaced)</translation>
    </message>
    <message>
        <source>Wireshark 抓包文件</source>
        <translation>Wireshark capture</translation>
    </message>
    <message>
        <source>CSV 表格</source>
        <translation>CSV table</translation>
    </message>
    <message>
        <source>文本文件</source>
        <translation>Text file</translation>
    </message>
    <message>
        <source>自串口打开起记录线路上的每一行，本窗口关闭时也在记录（保留最近 %1 行、%2 MB）。筛选时，间隔为与上一显示行之间的间隔。</source>
        <translation>Every row on the line is recorded from the moment a port opens, with this window closed too (the last %1 rows, %2 MB). Under a filter, the gap is to the row shown before.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>K系列数传电台测试软件</source>
        <translation>K-Series Data Radio Test Console</translation>
    </message>
    <message>
        <source>接收区</source>
        <translation>Receive area</translation>
    </message>
    <message>
        <source>发送区</source>
        <translation>Send area</translation>
    </message>
    <message>
        <source>显示模块接收的数据</source>
        <translation>Shows the data the module receives</translation>
    </message>
    <message>
        <source>显示模块发送的数据</source>
        <translation>Shows the data the module sends</translation>
    </message>
    <message>
        <source>数据字节数</source>
        <translation>Data bytes</translation>
    </message>
    <message>
        <source>判断内存</source>
        <translation>Check Memory</translation>
    </message>
    <message>
        <source>判断被动模式下，模块的内存空不空</source>
        <translation>Checks whether the module&apos;s memory is empty (passive mode)</translation>
    </message>
    <message>
        <source>读数据</source>
        <translation>Read Data</translation>
    </message>
    <message>
        <source>读被动模式下模块中的数据</source>
        <translation>Reads the data held in the module (passive mode)</translation>
    </message>
    <message>
        <source>连续发送</source>
        <translation>Continuous</translation>
    </message>
    <message>
        <source>两台模块将标准数据以连续形式传输</source>
        <translation>Two modules pass standard data continuously</translation>
    </message>
    <message>
        <source>标准发送</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>将预制在文件中的标准数据发送出去</source>
        <translation>Sends the standard data prepared in its file</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>将用户自己建立的数据发送出去</source>
        <translation>Sends the data the user created</translation>
    </message>
    <message>
        <source>发射1010</source>
        <translation>TX 1010</translation>
    </message>
    <message>
        <source>使模块处于常发101010状态</source>
        <translation>Makes the module transmit 101010 continuously</translation>
    </message>
    <message>
        <source>停发1010</source>
        <translation>Stop 1010</translation>
    </message>
    <message>
        <source>使模块停止常发101010状态</source>
        <translation>Stops the module transmitting 101010</translation>
    </message>
    <message>
        <source>信道 %1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <source>预设频率 %1</source>
        <translation>Preset frequency %1</translation>
    </message>
    <message>
        <source>****</source>
        <translation>****</translation>
    </message>
    <message>
        <source>工作模式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>模块的工作模式，有主动和被动两种</source>
        <translation>The module&apos;s mode: active or passive</translation>
    </message>
    <message>
        <source>被动地址</source>
        <translation>Passive address</translation>
    </message>
    <message>
        <source>模块在被动模式身份地址，只有被动模式下才有</source>
        <translation>The module&apos;s address in passive mode; only passive mode has one</translation>
    </message>
    <message>
        <source>发射频率</source>
        <translation>TX frequency</translation>
    </message>
    <message>
        <source>模块的发射频率，单位MHz</source>
        <translation>The module&apos;s transmit frequency, in MHz</translation>
    </message>
    <message>
        <source>接收频率</source>
        <translation>RX frequency</translation>
    </message>
    <message>
        <source>模块的接收频率，单位MHz</source>
        <translation>The module&apos;s receive frequency, in MHz</translation>
    </message>
    <message>
        <source>串口编号</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>模块所连接的PC机的串口编号</source>
        <translation>The PC&apos;s serial port the module is connected to</translation>
    </message>
    <message>
        <source>软件版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>标识模块的型号及程序的版本</source>
        <translation>The module&apos;s model and program version</translation>
    </message>
    <message>
        <source>串口校验</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>本计算机串口的奇偶校验方式</source>
        <translation>The parity of this PC&apos;s serial port</translation>
    </message>
    <message>
        <source>数据位数</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>模块的数据位数有八位和九位</source>
        <translation>The module&apos;s data bits: eight or nine</translation>
    </message>
    <message>
        <source>串口速率</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>模块与PC机或单片机通讯的波特率</source>
        <translation>The baud rate between the module and the PC or microcontroller</translation>
    </message>
    <message>
        <source>数据长度</source>
        <translation>Data length</translation>
    </message>
    <message>
        <source>标准数据的字节数目</source>
        <translation>The number of bytes of standard data</translation>
    </message>
    <message>
        <source>工作形式</source>
        <translation>Work form</translation>
    </message>
    <message>
        <source>模块的工作方式，即省电方式、普通模式</source>
        <translation>How the module works: power saving or normal</translation>
    </message>
    <message>
        <source>主从站点</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>省电模式下，模块处于主站或从站。主站不省电，从站省电</source>
        <translation>In the power-saving form the module is a master or a slave station. The master saves no power; the slave does</translation>
    </message>
    <message>
        <source>状    态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>COM</source>
        <translation>COM</translation>
    </message>
    <message>
        <source>Bps</source>
        <translation>Bps</translation>
    </message>
    <message>
        <source>20字节</source>
        <translation>20 bytes</translation>
    </message>
    <message>
        <source>48字节</source>
        <translation>48 bytes</translation>
    </message>
    <message>
        <source>192字节</source>
        <translation>192 bytes</translation>
    </message>
    <message>
        <source>演示模式：没有连接真实电台</source>
        <translation>Demo mode: no real radio connected</translation>
    </message>
    <message>
        <source>模块由模拟器 kcon-sim 扮演，接串口 %1</source>
        <translation>The simulator kcon-sim plays the module, on port %1</translation>
    </message>
    <message>
        <source>模拟模块应答：串口速率 %1，九位数据 %2</source>
        <translation>The simulated module answers at %1, nine-bit data %2</translation>
    </message>
    <message>
        <source>串口设备：%1</source>
        <translation>Serial device: %1</translation>
    </message>
    <message>
        <source>串口设备：%1（%2）</source>
        <translation>Serial device: %1 (%2)</translation>
    </message>
    <message>
        <source>串口设备：未连接</source>
        <translation>Serial device: not connected</translation>
    </message>
    <message>
        <source>数据目录：%1</source>
        <translation>Data directory: %1</translation>
    </message>
    <message>
        <source>kcon 版本 %1</source>
        <translation>kcon version %1</translation>
    </message>
    <message>
        <source>帮助：man kcon，/usr/share/doc/kcon</source>
        <translation>Help: man kcon, /usr/share/doc/kcon</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>20yy年M月d日</source>
        <translation>20yy-MM-dd</translation>
    </message>
    <message>
        <source>zh_CN</source>
        <translation>en_US</translation>
    </message>
    <message>
        <source>数据设置&amp;D</source>
        <translation>&amp;Data</translation>
    </message>
    <message>
        <source>建立用户数据</source>
        <translation>Create User Data</translation>
    </message>
    <message>
        <source>修改用户数据</source>
        <translation>Modify User Data</translation>
    </message>
    <message>
        <source>用户数据显示</source>
        <translation>Show User Data</translation>
    </message>
    <message>
        <source>标准数据显示</source>
        <translation>Show Standard Data</translation>
    </message>
    <message>
        <source>参数设置&amp;M</source>
        <translation>&amp;Module</translation>
    </message>
    <message>
        <source>频率设置……</source>
        <translation>Frequency…</translation>
    </message>
    <message>
        <source>模块模式设置……</source>
        <translation>Module Mode…</translation>
    </message>
    <message>
        <source>模块串口设置……</source>
        <translation>Module Data Bits…</translation>
    </message>
    <message>
        <source>工作形式设置</source>
        <translation>Work Form</translation>
    </message>
    <message>
        <source>普通形式</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>省电形式</source>
        <translation>Power Saving</translation>
    </message>
    <message>
        <source>主从站点设置</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>省电形式-主站</source>
        <translation>Power Saving - Master</translation>
    </message>
    <message>
        <source>省电形式-从站</source>
        <translation>Power Saving - Slave</translation>
    </message>
    <message>
        <source>模块波特率……</source>
        <translation>Module Baud Rate…</translation>
    </message>
    <message>
        <source>模块地址设置</source>
        <translation>Module Address</translation>
    </message>
    <message>
        <source>被动地址设置……</source>
        <translation>Passive Address…</translation>
    </message>
    <message>
        <source>标准数据长度</source>
        <translation>Standard Data Length</translation>
    </message>
    <message>
        <source>生产参数设置&amp;P</source>
        <translation>&amp;Production</translation>
    </message>
    <message>
        <source>测试状态转换</source>
        <translation>Production Mode On/Off</translation>
    </message>
    <message>
        <source>测试频率设置</source>
        <translation>Preset Channels</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Odd校验</source>
        <translation>Odd Parity</translation>
    </message>
    <message>
        <source>Even校验</source>
        <translation>Even Parity</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>帮助&amp;H</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Language / 语言</source>
        <translation>Language / 语言</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>重新启动本软件后，界面将使用中文。<byte value="xd"/><byte value="xd"/>The console will speak Chinese when it is started again.</source>
        <translation>重新启动本软件后，界面将使用中文。<byte value="xd"/><byte value="xd"/>The console will speak Chinese when it is started again.</translation>
    </message>
    <message>
        <source>重新启动本软件后，界面将使用英文（English）。<byte value="xd"/><byte value="xd"/>The console will speak English when it is started again.</source>
        <translation>重新启动本软件后，界面将使用英文（English）。<byte value="xd"/><byte value="xd"/>The console will speak English when it is started again.</translation>
    </message>
    <message>
        <source>版本 V2.0</source>
        <translation>Version V2.0</translation>
    </message>
    <message>
        <source>无法保存语言选择：无法写入 %1。<byte value="xd"/><byte value="xd"/>The language choice could not be saved: %1 cannot be written.</source>
        <translation>无法保存语言选择：无法写入 %1。<byte value="xd"/><byte value="xd"/>The language choice could not be saved: %1 cannot be written.</translation>
    </message>
</context>
<context>
    <name>ModuleConfiguration</name>
    <message>
        <source>设定频率</source>
        <translation>Set Frequency</translation>
    </message>
    <message>
        <source>预设频率</source>
        <translation>Preset Frequency</translation>
    </message>
    <message>
        <source>发射频率</source>
        <translation>TX frequency</translation>
    </message>
    <message>
        <source>接收频率</source>
        <translation>RX frequency</translation>
    </message>
    <message>
        <source>KHz</source>
        <translation>KHz</translation>
    </message>
    <message>
        <source>预设信道</source>
        <translation>Preset channel</translation>
    </message>
    <message>
        <source>您输入的频率不是25的整数倍,请重新输入.</source>
        <translation>The frequency you entered is not a multiple of 25; please enter it again.</translation>
    </message>
    <message>
        <source>频率应为六位数字(单位KHz),如229100,请重新输入.</source>
        <translation>The frequency must be six digits (in KHz), e.g. 229100; please enter it again.</translation>
    </message>
    <message>
        <source>当前目录没有此文件-freq.mak,确定后将建立此文件</source>
        <translation>The current directory has no freq.mak; OK creates it</translation>
    </message>
    <message>
        <source>文件 freq.mak 内容不完整,读不到信道 %1 的频率.<byte value="xd"/><byte value="xd"/>删除此文件后再选&quot;测试状态转换&quot;,将建立缺省文件.</source>
        <translation>The file freq.mak is incomplete: channel %1 has no frequency.<byte value="xd"/><byte value="xd"/>Delete the file and choose &quot;Production Mode On/Off&quot; again to create the default file.</translation>
    </message>
    <message>
        <source>文件 freq.mak 中信道 %1 的频率不是六位十进制数字,未发送.<byte value="xd"/><byte value="xd"/>请在&quot;测试频率设置&quot;中重新设定信道 %1 的频率.</source>
        <translation>The frequency of channel %1 in freq.mak is not six decimal digits; nothing was sent.<byte value="xd"/><byte value="xd"/>Set channel %1 again under &quot;Preset Channels&quot;.</translation>
    </message>
    <message>
        <source>串口数据位数设置</source>
        <translation>Serial Data Bits</translation>
    </message>
    <message>
        <source>模块波特率设置</source>
        <translation>Module Baud Rate</translation>
    </message>
    <message>
        <source>模块模式设置</source>
        <translation>Module Mode</translation>
    </message>
    <message>
        <source>模块被动地址设置</source>
        <translation>Module Passive Address</translation>
    </message>
    <message>
        <source>被动地址</source>
        <translation>Passive address</translation>
    </message>
    <message>
        <source>注意！此设置值将存在ROM中</source>
        <translation>Note! This setting is stored in ROM</translation>
    </message>
    <message>
        <source>注意！此设置值将存在</source>
        <translation>Note! This setting is stored in </translation>
    </message>
    <message>
        <source>ROM</source>
        <translation>ROM</translation>
    </message>
    <message>
        <source>中</source>
        <translation>.</translation>
    </message>
    <message>
        <source>您已经改变的串口的通信格式，请重新启动本软件</source>
        <translation>You changed the serial communication format; please restart the console</translation>
    </message>
    <message>
        <source>1200bps</source>
        <translation>1200bps</translation>
    </message>
    <message>
        <source>2400bps</source>
        <translation>2400bps</translation>
    </message>
    <message>
        <source>4800bps</source>
        <translation>4800bps</translation>
    </message>
    <message>
        <source>9600bps</source>
        <translation>9600bps</translation>
    </message>
    <message>
        <source>19200bps</source>
        <translation>19200bps</translation>
    </message>
    <message>
        <source>14400bps</source>
        <translation>14400bps</translation>
    </message>
    <message>
        <source>28800bps</source>
        <translation>28800bps</translation>
    </message>
    <message>
        <source>38400bps</source>
        <translation>38400bps</translation>
    </message>
    <message>
        <source>57600bps</source>
        <translation>57600bps</translation>
    </message>
</context>
<context>
    <name>ModuleProfile</name>
    <message>
        <source>配置文件 %1：%2</source>
        <translation>Profile %1: %2</translation>
    </message>
    <message>
        <source>配置文件 %1，字段 %2：%3</source>
        <translation>Profile %1, field %2: %3</translation>
    </message>
    <message>
        <source>不是 JSON：%1（第 %2 行第 %3 列）</source>
        <translation>not JSON: %1 (line %2, column %3)</translation>
    </message>
    <message>
        <source>应为一个 JSON 对象 {…}</source>
        <translation>must be one JSON object {…}</translation>
    </message>
    <message>
        <source>缺少此字段</source>
        <translation>this field is missing</translation>
    </message>
    <message>
        <source>未知字段（可用的字段：%1）</source>
        <translation>unknown field (the fields here are %1)</translation>
    </message>
    <message>
        <source>不是 kcon 模块配置文件（应为 &quot;kcon-profile&quot;）</source>
        <translation>not a kcon module profile (must be &quot;kcon-profile&quot;)</translation>
    </message>
    <message>
        <source>不支持格式版本 %1（本程序读写格式版本 1）</source>
        <translation>format version %1 is not supported (this program reads and writes format version 1)</translation>
    </message>
    <message>
        <source>应为整数，不带引号</source>
        <translation>must be a whole number, without quotes</translation>
    </message>
    <message>
        <source>应为带引号的文字</source>
        <translation>must be text in quotes</translation>
    </message>
    <message>
        <source>null 不是设置值；要保持模块原样，请删去此字段</source>
        <translation>null is no setting; to leave the module as it is, leave the field out</translation>
    </message>
    <message>
        <source>应为 %1 之一</source>
        <translation>must be one of %1</translation>
    </message>
    <message>
        <source>频率以 kHz 为单位，应为 0 到 999999 之间的六位以内整数</source>
        <translation>a frequency is in kHz, a whole number of at most six digits, 0 to 999999</translation>
    </message>
    <message>
        <source>%1 kHz 不是 25 kHz 的整数倍</source>
        <translation>%1 kHz is not a whole multiple of 25 kHz</translation>
    </message>
    <message>
        <source>被动地址应为 0 到 255</source>
        <translation>the passive address must be 0 to 255</translation>
    </message>
    <message>
        <source>主动模式下模块没有被动地址，而此配置的 mode 为 &quot;active&quot;</source>
        <translation>a module in active mode has no passive address, and this profile&apos;s mode is &quot;active&quot;</translation>
    </message>
    <message>
        <source>普通形式下模块没有主从站点，而此配置的 work_form 为 &quot;normal&quot;</source>
        <translation>a module in the normal form has no station, and this profile&apos;s work_form is &quot;normal&quot;</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>模块的设置还没有全部读出（缺少 %1），没有写入任何设置</source>
        <translation>the module&apos;s settings have not all been read (%1 missing); nothing was written</translation>
    </message>
    <message>
        <source>模块的软件版本 %1 与配置文件的 %2 不同，没有写入任何设置</source>
        <translation>the module&apos;s version %1 differs from the profile&apos;s %2; nothing was written</translation>
    </message>
    <message>
        <source>配置文件设了被动地址而没有设 mode，模块处于 %1：被动地址只在被动模式下才有，没有写入任何设置</source>
        <translation>the profile sets a passive address but no mode, and the module&apos;s mode is %1: a module has a passive address only in passive mode; nothing was written</translation>
    </message>
    <message>
        <source>配置文件设了主从站点而没有设 work_form，模块处于 %1：主从站点只在省电形式下才有，没有写入任何设置</source>
        <translation>the profile sets a station but no work_form, and the module&apos;s work form is %1: a module has a station only in the power-saving form; nothing was written</translation>
    </message>
    <message>
        <source>写入 %1 后模块没有回答</source>
        <translation>the module did not answer after %1 was written</translation>
    </message>
    <message>
        <source>重读设置时模块没有回答 %1 的查询</source>
        <translation>the module did not answer the %1 query when its settings were read again</translation>
    </message>
    <message>
        <source>应为不小于 0 的数，不带引号</source>
        <translation>must be a number of 0 or more, without quotes</translation>
    </message>
</context>
<context>
    <name>MonitorRows</name>
    <message>
        <source>在线查询</source>
        <translation>Presence query</translation>
    </message>
    <message>
        <source>在线应答</source>
        <translation>Presence reply</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>工作模式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>被动地址</source>
        <translation>Passive Address</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>数据位</source>
        <translation>Data Bits</translation>
    </message>
    <message>
        <source>模块串口速率</source>
        <translation>Module Baud Rate</translation>
    </message>
    <message>
        <source>工作形式</source>
        <translation>Work Form</translation>
    </message>
    <message>
        <source>主从站点</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>发射1010</source>
        <translation>TX 1010</translation>
    </message>
    <message>
        <source>停发1010</source>
        <translation>Stop 1010</translation>
    </message>
    <message>
        <source>查询%1</source>
        <translation>Query %1</translation>
    </message>
    <message>
        <source>设置%1 %2</source>
        <translation>Set %1: %2</translation>
    </message>
    <message>
        <source>发射 %1 MHz 接收 %2 MHz</source>
        <translation>TX %1 MHz, RX %2 MHz</translation>
    </message>
    <message>
        <source>%1 bps</source>
        <translation>%1 bps</translation>
    </message>
    <message>
        <source>未知代码 %1</source>
        <translation>Unknown code %1</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>未知命令</source>
        <translation>Unknown command</translation>
    </message>
    <message>
        <source>未知字节</source>
        <translation>Unknown bytes</translation>
    </message>
    <message>
        <source>未知应答代码 %1（已丢弃）</source>
        <translation>Unknown reply code %1 (dropped)</translation>
    </message>
    <message>
        <source>%1应答值不可能（已丢弃）</source>
        <translation>%1 reply with impossible values (dropped)</translation>
    </message>
    <message>
        <source>非应答字节（已丢弃）</source>
        <translation>Bytes outside a reply (dropped)</translation>
    </message>
    <message>
        <source>应答不完整（已丢弃）</source>
        <translation>Incomplete reply (dropped)</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>未处理</source>
        <translation>Unprocessed</translation>
    </message>
    <message>
        <source>被动应答 地址 %1 内存无数据</source>
        <translation>Passive answer, address %1: memory empty</translation>
    </message>
    <message>
        <source>被动应答 地址 %1 内存有数据</source>
        <translation>Passive answer, address %1: memory holds data</translation>
    </message>
    <message>
        <source>被动应答 地址 %1 无数据</source>
        <translation>Passive answer, address %1: no data</translation>
    </message>
    <message>
        <source>被动应答 地址 %1 数据 %2 字节</source>
        <translation>Passive answer, address %1: %2 bytes of data</translation>
    </message>
    <message>
        <source>标准数据 %1 字节</source>
        <translation>Standard data, %1 bytes</translation>
    </message>
    <message>
        <source>用户数据 %1 字节</source>
        <translation>User data, %1 bytes</translation>
    </message>
    <message>
        <source>%1（被动写帧 地址 %2 长度 %3）</source>
        <translation>%1 (passive write frame, address %2, length %3)</translation>
    </message>
    <message>
        <source>判断内存（被动请求 地址 %1）</source>
        <translation>Check memory (passive request, address %1)</translation>
    </message>
    <message>
        <source>读数据（被动请求 地址 %1）</source>
        <translation>Read data (passive request, address %1)</translation>
    </message>
    <message>
        <source>打开串口 %1 %2</source>
        <translation>Port opened: %1 %2</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>DTR=%1 RTS=%2</source>
        <translation>DTR=%1 RTS=%2</translation>
    </message>
    <message>
        <source>主动模式</source>
        <translation>Active mode</translation>
    </message>
    <message>
        <source>被动模式</source>
        <translation>Passive mode</translation>
    </message>
    <message>
        <source>八位方式</source>
        <translation>Eight-bit</translation>
    </message>
    <message>
        <source>九位方式</source>
        <translation>Nine-bit</translation>
    </message>
    <message>
        <source>普通形式</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>省电形式</source>
        <translation>Power saving</translation>
    </message>
    <message>
        <source>主站</source>
        <translation>Master</translation>
    </message>
    <message>
        <source>从站</source>
        <translation>Slave</translation>
    </message>
    <message>
        <source>… (%1 字节)</source>
        <translation>… (%1 bytes)</translation>
    </message>
    <message>
        <source>PC→模块</source>
        <translation>PC→Module</translation>
    </message>
    <message>
        <source>模块→PC</source>
        <translation>Module→PC</translation>
    </message>
    <message>
        <source>线路</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>%1应答未经请求（已丢弃）</source>
        <translation>%1 reply not asked for (dropped)</translation>
    </message>
</context>
<context>
    <name>ProductionTest</name>
    <message>
        <source>生产测试……</source>
        <translation>Production Test...</translation>
    </message>
    <message>
        <source>生产测试</source>
        <translation>Production Test</translation>
    </message>
    <message>
        <source>配置文件与判定限值</source>
        <translation>Profile and limits</translation>
    </message>
    <message>
        <source>配置文件：</source>
        <translation>Profile:</translation>
    </message>
    <message>
        <source>（未选择）</source>
        <translation>(none chosen)</translation>
    </message>
    <message>
        <source>选择配置文件……</source>
        <translation>Choose Profile...</translation>
    </message>
    <message>
        <source>生产测试：选择配置文件</source>
        <translation>Production Test: Choose Profile</translation>
    </message>
    <message>
        <source>误包率上限（%）</source>
        <translation>Max. packet errors (%)</translation>
    </message>
    <message>
        <source>误码率上限</source>
        <translation>Max. bit error rate</translation>
    </message>
    <message>
        <source>往返时间中值上限（ms）</source>
        <translation>Max. median round trip (ms)</translation>
    </message>
    <message>
        <source>链路测试：%1 个数据块，间隔 %2 ms，每块 %3 字节；限值留空的只记录不判定。</source>
        <translation>Link test: %1 blocks, %2 ms apart, %3 bytes each; a limit left empty is only recorded, not judged.</translation>
    </message>
    <message>
        <source>%1 应为不小于 0 的数，或留空。</source>
        <translation>%1 should be a number not below 0, or empty.</translation>
    </message>
    <message>
        <source>请先选择配置文件。</source>
        <translation>Choose a profile first.</translation>
    </message>
    <message>
        <source>产品编号：</source>
        <translation>Unit number:</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start Test</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>测试步骤</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>按配置文件设置</source>
        <translation>Apply profile</translation>
    </message>
    <message>
        <source>重读核对设置</source>
        <translation>Read back and verify</translation>
    </message>
    <message>
        <source>链路测试</source>
        <translation>Link test</translation>
    </message>
    <message>
        <source>——</source>
        <translation>—</translation>
    </message>
    <message>
        <source>进行中……</source>
        <translation>running...</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>PASSED</translation>
    </message>
    <message>
        <source>不通过</source>
        <translation>FAILED</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>ERROR</translation>
    </message>
    <message>
        <source>未进行</source>
        <translation>not run</translation>
    </message>
    <message>
        <source>测试中……</source>
        <translation>Testing...</translation>
    </message>
    <message>
        <source>产品 %1，第 %2 次测试</source>
        <translation>Unit %1, attempt %2</translation>
    </message>
    <message>
        <source>产品 %1</source>
        <translation>Unit %1</translation>
    </message>
    <message>
        <source>%1 %2，超过上限 %3</source>
        <translation>%1 %2, over the limit of %3</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>误包率</source>
        <translation>Packet errors</translation>
    </message>
    <message>
        <source>误码率</source>
        <translation>Bit error rate</translation>
    </message>
    <message>
        <source>往返时间中值</source>
        <translation>Median round trip</translation>
    </message>
    <message>
        <source>丢包率</source>
        <translation>Lost blocks</translation>
    </message>
    <message>
        <source>测试记录保存在 %1</source>
        <translation>Records are kept in %1</translation>
    </message>
    <message>
        <source>测试记录无法保存：%1</source>
        <translation>Records cannot be kept: %1</translation>
    </message>
    <message>
        <source>测试记录没有保存到 %1：%2。本次测试结果（%3）没有记录，请重新测试。</source>
        <translation>The record was not kept in %1: %2. This result (%3) is not recorded; test the unit again.</translation>
    </message>
    <message>
        <source>今天的测试</source>
        <translation>Today&apos;s tests</translation>
    </message>
    <message>
        <source>产品编号</source>
        <translation>Unit number</translation>
    </message>
    <message>
        <source>次数</source>
        <translation>Attempt</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>误包率（%）</source>
        <translation>Packet errors (%)</translation>
    </message>
    <message>
        <source>往返时间中值（ms）</source>
        <translation>Median round trip (ms)</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>共 %1 次，通过 %2 次</source>
        <translation>%1 attempts, %2 passed</translation>
    </message>
    <message>
        <source>导出……</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>导出测试记录（同名文件将被替换）</source>
        <translation>Export Records (a file of the same name is replaced)</translation>
    </message>
    <message>
        <source>CSV 文件</source>
        <translation>CSV files</translation>
    </message>
    <message>
        <source>已导出 %1 条测试记录到 %2</source>
        <translation>Exported %1 records to %2</translation>
    </message>
    <message>
        <source>无法导出测试记录到 %1：<byte value="xd"/><byte value="xd"/>%2</source>
        <translation>Could not export the records to %1:<byte value="xd"/><byte value="xd"/>%2</translation>
    </message>
    <message>
        <source>待测</source>
        <translation>READY</translation>
    </message>
    <message>
        <source>请扫描或输入产品编号，回车开始测试</source>
        <translation>Scan or type a unit number, then Enter</translation>
    </message>
    <message>
        <source>%1 无法测得</source>
        <translation>%1 could not be measured</translation>
    </message>
    <message>
        <source>；已全部复制到记录服务器 %1</source>
        <translation>; all copied to the records server %1</translation>
    </message>
    <message>
        <source>；%2 条记录等待复制到记录服务器 %1（上次失败：%3）</source>
        <translation>; %2 records wait to be copied to the records server %1 (last failure: %3)</translation>
    </message>
</context>
<context>
    <name>ProfileDialog</name>
    <message>
        <source>保存模块配置……</source>
        <translation>Save module profile…</translation>
    </message>
    <message>
        <source>按配置文件设置……</source>
        <translation>Set from profile…</translation>
    </message>
    <message>
        <source>保存模块配置（同名文件将被替换）</source>
        <translation>Save module profile (a file of the same name is replaced)</translation>
    </message>
    <message>
        <source>按配置文件设置</source>
        <translation>Set from profile</translation>
    </message>
    <message>
        <source>模块配置文件</source>
        <translation>Module profiles</translation>
    </message>
    <message>
        <source>无法保存配置文件 %1：<byte value="xd"/><byte value="xd"/>%2</source>
        <translation>Could not save the profile %1:<byte value="xd"/><byte value="xd"/>%2</translation>
    </message>
    <message>
        <source>已保存模块配置到 %1</source>
        <translation>The module profile was saved to %1</translation>
    </message>
    <message>
        <source>模块的设置还没有全部读出（缺少 %1），请先连接模块。</source>
        <translation>The module&apos;s settings have not all been read (%1 missing). Connect to the module first.</translation>
    </message>
    <message>
        <source>正在按配置文件设置模块，请等设置完毕。</source>
        <translation>A profile is being applied to the module. Wait until it has finished.</translation>
    </message>
    <message>
        <source>配置文件：%1</source>
        <translation>Profile: %1</translation>
    </message>
    <message>
        <source>保存于 %1，串口设备 %2</source>
        <translation>Saved %1 through %2</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>模块现在</source>
        <translation>Module now</translation>
    </message>
    <message>
        <source>配置文件</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>← 将写入</source>
        <translation>← to be written</translation>
    </message>
    <message>
        <source>（不改）</source>
        <translation>(left alone)</translation>
    </message>
    <message>
        <source>软件版本不同：模块 %1，配置文件 %2。确定时不写入任何设置。</source>
        <translation>The versions differ: module %1, profile %2. OK writes nothing.</translation>
    </message>
    <message>
        <source>模块与配置文件一致，确定时不写入。</source>
        <translation>The module matches the profile; OK writes nothing.</translation>
    </message>
    <message>
        <source>%1（十六进制 %2）</source>
        <translation>%1 (hex %2)</translation>
    </message>
    <message>
        <source>%1 kHz</source>
        <translation>%1 kHz</translation>
    </message>
    <message>
        <source>%1 bps</source>
        <translation>%1 bps</translation>
    </message>
    <message>
        <source>模块已按配置文件设置，重读核对无误。</source>
        <translation>The module has been set from the profile, and reading it again shows every setting.</translation>
    </message>
    <message>
        <source>模块没有全部按配置文件设置上。</source>
        <translation>The module did not take every setting of the profile.</translation>
    </message>
    <message>
        <source>写入：%1</source>
        <translation>Written: %1</translation>
    </message>
    <message>
        <source>写入：无</source>
        <translation>Written: none</translation>
    </message>
    <message>
        <source>核对无误：%1</source>
        <translation>Verified: %1</translation>
    </message>
    <message>
        <source>核对无误：无</source>
        <translation>Verified: none</translation>
    </message>
    <message>
        <source>串口中断，没有设置完毕，也没有核对。</source>
        <translation>The port was lost before the profile was applied and verified.</translation>
    </message>
    <message>
        <source>没有设置上：%1（模块 %2，配置文件 %3）</source>
        <translation>Not taken: %1 (module %2, profile %3)</translation>
    </message>
</context>
<context>
    <name>ReceiveStatistics</name>
    <message>
        <source>接收统计……</source>
        <translation>Receive Statistics…</translation>
    </message>
    <message>
        <source>接收统计</source>
        <translation>Receive Statistics</translation>
    </message>
    <message>
        <source>数据形式</source>
        <translation>Data form</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>标准数据 %1 字节</source>
        <translation>Standard data %1 bytes</translation>
    </message>
    <message>
        <source>用户数据</source>
        <translation>User data</translation>
    </message>
    <message>
        <source>时间间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>自动（按到达学习）</source>
        <translation>Automatic (learned from arrivals)</translation>
    </message>
    <message>
        <source>毫秒</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>用户数据文件中没有数据：请先建立用户数据，或选择标准数据。</source>
        <translation>The user data file holds no data: create user data first, or choose standard data.</translation>
    </message>
    <message>
        <source>已等待 %1 秒，尚未收到任何数据。</source>
        <translation>Waited %1 s; no data received yet.</translation>
    </message>
    <message>
        <source>已收到 %1 字节，但数据与所选的“%2”不符，无法统计：<byte value="xd"/>
请检查数据形式，或选择“自动”。</source>
        <translation>%1 bytes received, but they do not match the chosen &quot;%2&quot;; no statistics:<byte value="xd"/>
check the data form, or choose &quot;Automatic&quot;.</translation>
    </message>
    <message>
        <source>收到字节：%1</source>
        <translation>Bytes received: %1</translation>
    </message>
    <message>
        <source>完好：%1</source>
        <translation>Intact: %1</translation>
    </message>
    <message>
        <source>损坏：%1（误码 %2 位）</source>
        <translation>Damaged: %1 (%2 bit errors)</translation>
    </message>
    <message>
        <source>丢失：%1（%2）</source>
        <translation>Lost: %1 (%2)</translation>
    </message>
    <message>
        <source>发送暂停：%1 次，共 %2 秒%3</source>
        <translation>Sender pauses: %1, %2 s in all%3</translation>
    </message>
    <message>
        <source>，正在暂停</source>
        <translation>, pausing now</translation>
    </message>
    <message>
        <source>重复的数据块：%1，多余字节：%2</source>
        <translation>Duplicate blocks: %1, extra bytes: %2</translation>
    </message>
    <message>
        <source>误码：%1 / %2 位，误码率 %3</source>
        <translation>Bit errors: %1 / %2 bits, bit error rate %3</translation>
    </message>
    <message>
        <source>到达间隔：中位 %1，99% %2</source>
        <translation>Arrival gaps: median %1, 99% %2</translation>
    </message>
    <message>
        <source>时间间隔：%1（%2）</source>
        <translation>Interval: %1 (%2)</translation>
    </message>
    <message>
        <source>所选</source>
        <translation>chosen</translation>
    </message>
    <message>
        <source>按到达学习</source>
        <translation>learned from arrivals</translation>
    </message>
    <message>
        <source>学习中</source>
        <translation>learning</translation>
    </message>
    <message>
        <source>注意：到达间隔中位 %1 毫秒与所选间隔 %2 毫秒不符，丢失数不可信；请选择正确的间隔或“自动”。</source>
        <translation>Note: the median arrival gap of %1 ms does not match the chosen interval of %2 ms, so the losses cannot be trusted; choose the right interval or &quot;Automatic&quot;.</translation>
    </message>
    <message>
        <source>（超过 %1 个间隔没有数据块视为发送暂停，不计为丢失）</source>
        <translation>(more than %1 intervals without a block count as a pause of the sender, not as losses)</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>—</source>
        <translation>—</translation>
    </message>
    <message>
        <source>端口：COM%1（%2），%3 Bps，%4</source>
        <translation>Port: COM%1 (%2), %3 Bps, %4</translation>
    </message>
    <message>
        <source>频率：发射 %1，接收 %2</source>
        <translation>Frequencies: transmit %1, receive %2</translation>
    </message>
    <message>
        <source>数据形式：%1</source>
        <translation>Data form: %1</translation>
    </message>
    <message>
        <source>自动：%1</source>
        <translation>Automatic: %1</translation>
    </message>
    <message>
        <source>时间间隔：%1</source>
        <translation>Interval: %1</translation>
    </message>
    <message>
        <source>开始时间：%1</source>
        <translation>Started: %1</translation>
    </message>
    <message>
        <source>时间间隔“%1”无效：请输入 %2 到 %3 之间的毫秒数，或选择“%4”；统计仍按 %5。</source>
        <translation>Interval &quot;%1&quot; is not valid: enter milliseconds from %2 to %3, or choose &quot;%4&quot;; the figures still use %5.</translation>
    </message>
</context>
<context>
    <name>RecordStore</name>
    <message>
        <source>无法打开记录库 %1：Qt SQL 的 SQLite 驱动（QSQLITE）不可用，请安装 libqt6sql6-sqlite。</source>
        <translation>Cannot open the record store %1: Qt SQL&apos;s SQLite driver (QSQLITE) is not available; install libqt6sql6-sqlite.</translation>
    </message>
    <message>
        <source>无法建立记录库 %1 的文件夹 %2。</source>
        <translation>Cannot make the folder %2 of the record store %1.</translation>
    </message>
    <message>
        <source>无法打开记录库 %1：%2。</source>
        <translation>Cannot open the record store %1: %2.</translation>
    </message>
    <message>
        <source>%1 不是 kcon 的记录库：它是另一个程序的 SQLite 数据库。</source>
        <translation>%1 is not a kcon record store: it is another program&apos;s SQLite database.</translation>
    </message>
    <message>
        <source>%1 不是 kcon 的记录库：它不是 SQLite 数据库文件。</source>
        <translation>%1 is not a kcon record store: it is not an SQLite database file.</translation>
    </message>
    <message>
        <source>记录库 %1 的格式版本是 %2，比这个 kcon 能读的版本 %3 新；请用更新的 kcon 打开它。</source>
        <translation>The record store %1 has schema version %2, newer than the version %3 this kcon reads; open it with a newer kcon.</translation>
    </message>
    <message>
        <source>记录库 %1 被另一个程序锁定，%2 毫秒内没有释放；请关闭占用它的程序后重试。</source>
        <translation>The record store %1 is locked by another program and was not released within %2 ms; close the program that holds it and try again.</translation>
    </message>
    <message>
        <source>记录库 %1 是只读的，无法写入记录；请给出可写的文件。</source>
        <translation>The record store %1 is read-only, so no record can be written to it; give a writable file.</translation>
    </message>
    <message>
        <source>记录库 %1 已损坏：%2。</source>
        <translation>The record store %1 is damaged: %2.</translation>
    </message>
    <message>
        <source>无法把记录写入记录库 %1：%2。</source>
        <translation>Cannot write the record to the record store %1: %2.</translation>
    </message>
    <message>
        <source>无法读取记录库 %1：%2。</source>
        <translation>Cannot read the record store %1: %2.</translation>
    </message>
    <message>
        <source>记录库 %1 所在的磁盘已满。</source>
        <translation>The disk of the record store %1 is full.</translation>
    </message>
    <message>
        <source>无法把记录写入记录库 %1：记录没有单元编号。</source>
        <translation>Cannot write the record to the record store %1: the record has no unit id.</translation>
    </message>
    <message>
        <source>无法把记录写入记录库 %1：记录 %2 已在库中。</source>
        <translation>Cannot write the record to the record store %1: record %2 is already in it.</translation>
    </message>
</context>
<context>
    <name>RecordsServer</name>
    <message>
        <source>记录服务器 %1 不是 PostgreSQL 连接 URI（postgresql://用户@主机:端口/数据库）。</source>
        <translation>The records server %1 is not a PostgreSQL connection URI (postgresql://user@host:port/database).</translation>
    </message>
    <message>
        <source>记录服务器的 URI 中含有密码：kcon 不保存密码，请把密码写进 ~/.pgpass、服务文件（?service=名称）或环境变量 PGPASSWORD，并从 URI 中删除。</source>
        <translation>The records server&apos;s URI holds a password: kcon keeps no passwords. Put it in ~/.pgpass, a service file (?service=NAME) or the environment variable PGPASSWORD, and take it out of the URI.</translation>
    </message>
    <message>
        <source>记录服务器的 URI 只能有一个主机：%1</source>
        <translation>The records server&apos;s URI may name only one host: %1</translation>
    </message>
    <message>
        <source>记录服务器的 URI 参数 %1 不被支持；支持的参数：%2。</source>
        <translation>The records server&apos;s URI parameter %1 is not supported; the parameters are: %2.</translation>
    </message>
    <message>
        <source>记录服务器的 URI 参数 %1=%2 无效：%3。</source>
        <translation>The records server&apos;s URI parameter %1=%2 is not valid: %3.</translation>
    </message>
    <message>
        <source>Qt 的 PostgreSQL 驱动（QPSQL）没有安装：请安装 libqt6sql6-psql。</source>
        <translation>Qt&apos;s PostgreSQL driver (QPSQL) is not installed: install libqt6sql6-psql.</translation>
    </message>
    <message>
        <source>无法连接记录服务器 %1：%2</source>
        <translation>Cannot connect to the records server %1: %2</translation>
    </message>
    <message>
        <source>记录服务器 %1 的数据库中没有 kcon 的记录表：请先运行 kcon-cli records init-server。</source>
        <translation>The records server %1 has no kcon record tables in its database: run kcon-cli records init-server first.</translation>
    </message>
    <message>
        <source>记录服务器 %1 的记录表版本为 %2，比本 kcon 认识的版本 %3 新：请升级 kcon。</source>
        <translation>The records server %1 holds record tables of version %2, newer than the version %3 this kcon knows: upgrade kcon.</translation>
    </message>
    <message>
        <source>记录服务器 %1 的记录表版本为 %2，比本 kcon 的版本 %3 旧：请运行 kcon-cli records init-server 升级。</source>
        <translation>The records server %1 holds record tables of version %2, older than this kcon&apos;s version %3: run kcon-cli records init-server to upgrade them.</translation>
    </message>
    <message>
        <source>记录服务器 %1 %2 失败：%3</source>
        <translation>The records server %1: %2 failed: %3</translation>
    </message>
    <message>
        <source>没有设置记录服务器：请给出 --records-server URI，或在 kcon.conf 中设置 records_server。</source>
        <translation>No records server is set: give --records-server URI, or set records_server in kcon.conf.</translation>
    </message>
    <message>
        <source>记录库 %1 的待上传队列无法读写：%2</source>
        <translation>The queue of records waiting for the server in the record store %1 cannot be read or written: %2</translation>
    </message>
</context>
<context>
    <name>kcon</name>
    <message>
        <source>K系列模块测试V2.0</source>
        <translation>K-Series Module Test V2.0</translation>
    </message>
    <message>
        <source>K系列模块测试V1.0</source>
        <translation>K-Series Module Test V1.0</translation>
    </message>
    <message>
        <source>K47系列测试软件V2.1</source>
        <translation>K47 Series Test Software V2.1 </translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>K系列模块测试</source>
        <translation>K-Series Module Test</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>信息提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>提示信息</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>友情提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>无效端口号!<byte value="xd"/><byte value="xd"/><byte value="xd"/>   请输入正确的端口号.</source>
        <translation>Invalid port number!<byte value="xd"/><byte value="xd"/><byte value="xd"/>   Enter a correct port number.</translation>
    </message>
    <message>
        <source>该端口已打开!<byte value="xd"/><byte value="xd"/>     请输入正确的端口号.</source>
        <translation>This port is already open!<byte value="xd"/><byte value="xd"/>     Enter a correct port number.</translation>
    </message>
    <message>
        <source>没有权限打开该端口!<byte value="xd"/><byte value="xd"/>     请输入其他端口号.</source>
        <translation>No permission to open this port!<byte value="xd"/><byte value="xd"/>     Enter another port number.</translation>
    </message>
    <message>
        <source><byte value="xd"/><byte value="xd"/>（串口设备 %1 不存在）</source>
        <translation><byte value="xd"/><byte value="xd"/>(serial device %1 does not exist)</translation>
    </message>
    <message>
        <source>    无效端口号!<byte value="xd"/><byte value="xd"/><byte value="xd"/>   请输入正确的端口号.</source>
        <translation>    Invalid port number!<byte value="xd"/><byte value="xd"/><byte value="xd"/>   Enter a correct port number.</translation>
    </message>
    <message>
        <source>    该端口已打开!<byte value="xd"/><byte value="xd"/>     请输入正确的端口号.</source>
        <translation>    This port is already open!<byte value="xd"/><byte value="xd"/>     Enter a correct port number.</translation>
    </message>
    <message>
        <source>    无法打开串口 %1!<byte value="xd"/><byte value="xd"/>     请检查串口设备.</source>
        <translation>    Cannot open serial port %1!<byte value="xd"/><byte value="xd"/>     Check the serial device.</translation>
    </message>
    <message>
        <source>没有权限打开串口 %1。<byte value="xd"/><byte value="xd"/>请让管理员给当前用户该设备的读写权限<byte value="xd"/>（Debian 系统：把用户加入 dialout 组，然后重新登录）。</source>
        <translation>No permission to open serial port %1.<byte value="xd"/><byte value="xd"/>Ask the administrator to give the current user read and write access to the device<byte value="xd"/>(Debian: add the user to the group dialout, then log in again).</translation>
    </message>
    <message>
        <source>系统没有找到模块，请换一串口号重试</source>
        <translation>No module found; try another port number</translation>
    </message>
    <message>
        <source>串口 %1 的连接已中断，串口已关闭。<byte value="xd"/><byte value="xd"/>请检查连接，然后在串口设置中重新连接。</source>
        <translation>The connection on serial port %1 was lost and the port closed.<byte value="xd"/><byte value="xd"/>Check the connection, then connect again in the port settings.</translation>
    </message>
    <message>
        <source>请验证串口速率、串口号是否正确，若不正确请输入正确数值。</source>
        <translation>Check the serial speed and port number; correct them if they are wrong.</translation>
    </message>
    <message>
        <source>串 口 号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>串口速率</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>九位数据</source>
        <translation>Nine-bit data</translation>
    </message>
    <message>
        <source>缺省 (None)</source>
        <translation>Off (None)</translation>
    </message>
    <message>
        <source>标记 (Mark)</source>
        <translation>On (Mark)</translation>
    </message>
    <message>
        <source>缺省(None)</source>
        <translation>Off(None)</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>自动检测</source>
        <translation>Auto Detect</translation>
    </message>
    <message>
        <source>串口 %1 = %2</source>
        <translation>Port %1 = %2</translation>
    </message>
    <message>
        <source>（未检测到）</source>
        <translation>(not found)</translation>
    </message>
    <message>
        <source>（无权限打开）</source>
        <translation>(no permission)</translation>
    </message>
    <message>
        <source>没有找到串口设备。请接上 USB 串口适配器；详见 /usr/share/doc/kcon/README.md 的 “USB serial adapters” 一节。</source>
        <translation>No serial device found. Plug in a USB serial adapter; see &quot;USB serial adapters&quot; in /usr/share/doc/kcon/README.md.</translation>
    </message>
    <message>
        <source>模拟模块（kcon-sim）</source>
        <translation>simulated module (kcon-sim)</translation>
    </message>
    <message>
        <source>主动模式</source>
        <translation>Active mode</translation>
    </message>
    <message>
        <source>被动模式</source>
        <translation>Passive mode</translation>
    </message>
    <message>
        <source>八位方式</source>
        <translation>Eight-bit</translation>
    </message>
    <message>
        <source>九位方式</source>
        <translation>Nine-bit</translation>
    </message>
    <message>
        <source>普通形式</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>省电形式</source>
        <translation>Power saving</translation>
    </message>
    <message>
        <source>主站</source>
        <translation>Master</translation>
    </message>
    <message>
        <source>从站</source>
        <translation>Slave</translation>
    </message>
    <message>
        <source>模块已经开始工作</source>
        <translation>Module is working</translation>
    </message>
    <message>
        <source>bps</source>
        <translation>bps</translation>
    </message>
    <message>
        <source>模块串口波特率设置成功</source>
        <translation>Module baud rate set</translation>
    </message>
    <message>
        <source>无法读取文件 %1：<byte value="xd"/><byte value="xd"/>%2</source>
        <translation>Cannot read the file %1:<byte value="xd"/><byte value="xd"/>%2</translation>
    </message>
    <message>
        <source>无法写入文件 %1：<byte value="xd"/><byte value="xd"/>%2<byte value="xd"/><byte value="xd"/>原有文件保持不变。</source>
        <translation>Cannot write the file %1:<byte value="xd"/><byte value="xd"/>%2<byte value="xd"/><byte value="xd"/>The file stays as it was.</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>文件太大，最多 %1 字节</source>
        <translation>The file is too large; at most %1 bytes</translation>
    </message>
    <message>
        <source>串口 %1（%2）在 %3 bps 下没有模块应答。</source>
        <translation>No module answered on port %1 (%2) at %3 bps.</translation>
    </message>
</context>
</TS>
