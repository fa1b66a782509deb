"""The crash report sender and the agent, on the booted system against the stand-in service."""

from tests.harness import BUILD, wait_until
from tests.harness.services import NETWORK_CARD, boot_online_shell, give_session, trusting_disk
from tests.harness.shell import ADMINISTRATOR, FIRST_UID, PASSWORD, add_account
from tests.service import PORT, TOKEN, Answer, Service

REPORTS = "/boot/boot/crash"
SENT_LIST = f"/home/{ADMINISTRATOR}/.config/kovra/crash-sent"
AGENT_CONFIG = "/etc/kovra-agent/config"


def test_a_crash_is_uploaded_after_the_restart_once(lab):
    disk = trusting_disk(lab, "console scenario=panic", kernel="test_kernel")
    add_account(disk)
    disk.write(f"/home/{ADMINISTRATOR}/.config/kovra/welcome", "", uid=FIRST_UID)
    machine = lab.boot(disk)
    machine.wait_for("crash: report saved")
    machine.pull_the_plug()
    (name,) = disk.list(REPORTS)

    with Service(lab.network) as service:
        give_session(disk, service)
        disk.write(SENT_LIST, "", uid=FIRST_UID)
        disk.configure(cmdline="")
        machine = lab.boot(disk, *NETWORK_CARD)
        machine.wait_for("login: waiting")
        machine.type(f"{PASSWORD}\n")
        machine.wait_for(f"kovra-crash: {name} gönderildi")
        wait_until(lambda: name.encode() in disk.read(SENT_LIST), "the report to be noted as sent")
        machine.pull_the_plug()

        report = service.crash_reports[name]
        assert (report["kind"], report["title"]) == ("panic", "Çekirdek paniği") and report["uptimeMs"] > 0
        assert report["log"] == disk.read(f"{REPORTS}/{name}").decode()

        disk.configure(cmdline="console")
        shell = boot_online_shell(lab, disk)
        assert "kovra-crash" not in shell.run("kovra-crash upload")
        assert f"  {name}  gönderildi\n" in shell.run("kovra-crash list")
        assert len(service.requests) == 1


def test_the_agent_pairs_reports_and_runs_its_queue(lab):
    disk = trusting_disk(lab, "console")
    disk.write("/bin/verid", lab.stripped(BUILD / "guests" / "stand_in"), 0o755)
    disk.write("/tmp/verid", "005")  # the statuses of its three runs
    disk.write("/var/verid/installed", "oyun 1.2\n")

    with Service(lab.network) as service, Service(lab.network, PORT + 1) as stranger:
        service.queue = [{"id": "1", "packageName": "g++"}, {"id": "../x?\r\nA: b", "packageName": "yok"},
                         {"id": "..", "packageName": "--force"}]
        shell = boot_online_shell(lab, disk)
        machine = shell.machine

        # Quoted, the word is not the command, but the token is typed all the same.
        for pair in ('"pair"', "'pair'"):
            shell.start(f"kovra-agent {pair} {TOKEN}", logged_as=f"kovra-agent {pair} " + "*" * len(TOKEN))
            assert "kovra-agent pair <belirteç>" in shell.finish()
        shell.start(f"sudo kovra-agent pair {TOKEN}", logged_as="sudo kovra-agent pair " + "*" * len(TOKEN))
        shell.answer("parolası: ", PASSWORD)
        output = shell.finish()
        assert "cihaz eşleştirildi" in output and "bildirildi, 3 uzaktan kurulum" in output
        # The stand-in's lines come through the log call, which names the program and its user before them.
        assert [line for line in output.splitlines() if "stand-in" in line] == [
            f"user root: verid: stand-in: verid {what} as 0" for what in ("new", "install g++", "install yok")]
        assert service.job_results["1"] == {"status": "SUCCESS"}
        assert "(kod 5)" in service.job_results["../x?\r\nA: b"]["errorMessage"]
        assert "(kod 2)" in service.job_results[".."]["errorMessage"]

        (report,) = service.device_reports
        assert report["localIp"] == "10.0.2.15"
        assert report["packages"] == [{"packageName": "oyun", "version": "1.2", "status": "SUCCESS"}]
        assert disk.entry(AGENT_CONFIG).mode == 0o600
        assert disk.entry("/etc/kovra-agent").mode == 0o700, "nobody else may open the file while it is new"
        assert "eşleştirilmemiş" in shell.run("kovra-agent status"), "only the administrator can read the token"
        assert TOKEN not in shell.sudo("dmesg")

        # A server that echoes the request gets neither the token nor its escapes into the log that all may read.
        service.scripted["/api/kovra-os/report"].append(Answer(400, f"Bearer {TOKEN}\x1b[2J".encode()))
        assert "kovra-agent: HTTP 400 Bearer *** [2J\n" in shell.sudo("kovra-agent once")
        # Of an error of 100 MiB the agent reads what its line shows.
        service.scripted["/api/kovra-os/report"].append(Answer(500, b"x" * (100 << 20)))
        assert f"kovra-agent: HTTP 500 {'x' * 200}" in shell.sudo("kovra-agent once")

        # After a restart the kernel starts the agent, and the service sends it elsewhere for its queue.
        elsewhere = f"https://10.0.2.2:{PORT + 1}/api/kovra-os/queue"
        service.scripted["/api/kovra-os/queue"].append(Answer(307, b"", {"Location": elsewhere}))
        shell.start("reboot")
        machine.wait_for("services: kovra-agent started")
        (request,) = wait_until(lambda: stranger.requests, "the redirected request")
        assert TOKEN not in str(request.headers)
        assert service.device_reports[-1]["packages"] == []

    assert TOKEN not in machine.serial
